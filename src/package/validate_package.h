#pragma once
// Proof that the package is genuine and intact before the setup program shows or changes
// anything: an embedded signature by one of the expected signers that the system trusts, and an
// archive that loads. On failure, which step failed, the failure behind it, and a digest of the
// file for support staff; the caller turns these into the text the user sees.
#include <string>

#include "log/api_error_logger.h"
#include "log/logger.h"
#include "package/file_index.h"
#include "package/signature.h"

// What validation reads and fills.
struct package_validation {
    const std::wstring& path;
    file_index& files;
    logger& log;
    api_error_logger& errors;
    const signer_identity& signer;
};

enum class validation_step {
    passed,
    package_not_found,     // no file at the path (or a folder)
    signature_unverified,  // the file cannot be held, or its signature or signer is refused
    package_corrupted,     // the archive behind the signature does not load
};

struct validation_outcome {
    validation_step failed = validation_step::passed;
    // The last failure reported during this validation (not one another thread reported meanwhile).
    api_error failure;
    // MD5 of the file in upper-case hex, taken while the file was still held; empty when the file
    // was not found or could not be read.
    std::wstring digest;
};

// True when the package passed and its file index has been loaded. The package file stays open,
// with writing and deleting denied to everyone, from before the signature check until the index
// has been read (and the digest taken), so that the archive loaded is the one whose signature was
// checked. A package that cannot be held that way (someone is writing it) fails as
// signature_unverified with the "CreateFile" failure.
[[nodiscard]] bool validate_package(const package_validation& v, validation_outcome& outcome);
