/*
 * Finds the test packages folder beside the test programs' folder and reads its digests.txt once
 * into a map from file name to upper-cased digest.
 */
#include "support/test_packages.h"

#include <cctype>
#include <cstdio>

#include "support/process_runner.h"

std::wstring test_packages_folder()
{
    return bin_folder() + L"..\\test-packages\\";
}

const std::map<std::string, std::string>& build_machine_digests()
{
    static const std::map<std::string, std::string> digests = [] {
        std::map<std::string, std::string> out;
        FILE* f = _wfopen((test_packages_folder() + L"digests.txt").c_str(), L"r");
        if (!f)
            return out;
        char name[256], hex[64];
        // Each entry is a digest followed by a name; with no file the map is empty, and a repeated
        // name keeps its last digest.
        while (std::fscanf(f, "%63s %255s", hex, name) == 2) {
            std::string upper = hex;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            out[name] = upper;
        }
        std::fclose(f);
        return out;
    }();
    return digests;
}
