// vx-sign: gives a package its Authenticode signature, and shows who signed a package.
//
//   vx-sign sign --cert CERT.pem --key KEY.pem [--chain CHAIN.pem] (--name TEXT | --no-name) IN OUT
//       OUT := IN signed with SHA-256; the signed opus attribute names the program TEXT in its
//       unicode form (--no-name leaves the attribute out). The file digest and the attaching come
//       from osslsigncode; the signature itself is made here. CHAIN holds the certificates above
//       the signer (its root included); they go into the signature and vouch for it while
//       attaching.
//   vx-sign show PACKAGE
//       Prints the program name (with its string form) and the signer's common name and country.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "authenticode_sign.h"
#include "file_bytes.h"
#include "log/utf8.h"
#include "run_process.h"
#include "signature_summary.h"
#include "stderr_reporter.h"

namespace {

struct sign_arguments {
    sign_request request;
    std::string in;
    std::string out;
};

// False for a malformed command line (usage is printed); a bad name is reported through cb.
bool parse_sign_arguments(int argc, char** argv, sign_arguments& args, bool& name_given)
{
    name_given = false;
    int at = 2;
    for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
        const std::string option = argv[at];
        const char* value = argv[at + 1];
        if (option == "--cert") {
            args.request.cert_path = value;
        } else if (option == "--key") {
            args.request.key_path = value;
        } else if (option == "--chain") {
            args.request.chain_path = value;
        } else if (option == "--name") {
            if (!from_utf8(value, args.request.program_name))
                return false;
            name_given = true;
        } else if (option == "--no-name") {
            args.request.with_program_name = false;
            name_given = true;
            --at;  // takes no value
        } else {
            return false;
        }
    }
    if (argc - at != 2 || args.request.cert_path.empty() || args.request.key_path.empty() || !name_given)
        return false;
    args.in = argv[at];
    args.out = argv[at + 1];
    return true;
}

bool sign_file(sign_arguments& args, api_error_cb* cb)
{
    const std::string data_path = args.out + ".data.der";
    const std::string signature_path = args.out + ".sig.der";
    const std::string log_path = args.out + ".log";
    std::remove(args.out.c_str());
    std::string signature;
    // attach-signature checks the chain before it attaches; test roots are trusted only for that.
    std::vector<std::string> attach{"osslsigncode", "attach-signature", "-sigin", signature_path};
    if (!args.request.chain_path.empty())
        attach.insert(attach.end(), {"-CAfile", args.request.chain_path});
    attach.insert(attach.end(), {"-in", args.in, "-out", args.out});
    const bool ok = run_process({"osslsigncode", "extract-data", "-h", "sha256", "-in", args.in, "-out", data_path}, log_path, cb) &&
                    read_file_bytes(data_path, args.request.unsigned_data, cb) &&
                    sign_indirect_data(args.request, signature, cb) && write_file_bytes(signature_path, signature, cb) &&
                    run_process(attach, log_path, cb);
    std::remove(data_path.c_str());
    std::remove(signature_path.c_str());
    std::remove(log_path.c_str());
    return ok;
}

// The attached signature must read back as what was asked for.
bool check_signed(const sign_arguments& args, api_error_cb* cb)
{
    std::string package;
    signature_summary summary;
    if (!read_file_bytes(args.out, package, cb) || !read_signature_summary(package, summary, cb))
        return false;
    const bool name_ok = args.request.with_program_name
                             ? summary.has_program_name && summary.program_name == args.request.program_name &&
                                   summary.program_name_form == "unicode"
                             : !summary.has_program_name;
    if (!name_ok) {
        VX_REPORT(cb, "$SignedProgramName", check_failed, "%s", args.out.c_str());
        return false;
    }
    return true;
}

int run_sign(int argc, char** argv, api_error_cb* cb)
{
    sign_arguments args;
    bool name_given = false;
    if (!parse_sign_arguments(argc, argv, args, name_given))
        return 2;
    if (!sign_file(args, cb) || !check_signed(args, cb)) {
        std::remove(args.out.c_str());
        return 1;
    }
    return 0;
}

int run_show(int argc, char** argv, api_error_cb* cb)
{
    if (argc != 3)
        return 2;
    std::string package;
    signature_summary summary;
    if (!read_file_bytes(argv[2], package, cb) || !read_signature_summary(package, summary, cb))
        return 1;
    if (summary.has_program_name)
        std::printf("program name (%s): %s\n", summary.program_name_form.c_str(), to_utf8(summary.program_name).c_str());
    else
        std::printf("program name: none\n");
    std::printf("signer CN: %s\nsigner C: %s\n", summary.common_name.c_str(), summary.country.c_str());
    return 0;
}

const char usage[] =
    "usage: vx-sign sign --cert CERT.pem --key KEY.pem [--chain CHAIN.pem] (--name TEXT | --no-name) IN OUT\n"
    "       vx-sign show PACKAGE\n";

}  // namespace

int main(int argc, char** argv)
{
    stderr_reporter reporter("vx-sign");
    int rc = 2;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "sign")
        rc = run_sign(argc, argv, &reporter);
    else if (command == "show")
        rc = run_show(argc, argv, &reporter);
    if (rc == 2)
        std::fputs(usage, stderr);
    return rc;
}
