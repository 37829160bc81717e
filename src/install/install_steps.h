#pragma once
// The steps of an installation, each recording what it created. A step answers false when it
// failed; its failure has been reported through the context's failure logger.
#include <windows.h>

#include <string>
#include <vector>

#include "install/install_changes.h"
#include "install/install_procedure.h"

class install_steps {
public:
    explicit install_steps(install_job& job);
    install_steps(const install_steps&) = delete;
    install_steps& operator=(const install_steps&) = delete;

    bool create_program_folder();
    // For everyone outside the program files folders: the rights of a program folder.
    bool protect_program_folder();
    bool write_app_files();
    bool create_group();
    bool register_uninstaller();
    bool record_eula();
    bool write_undo_record();
    bool deploy_app_template();
    bool launch_installed();
    // After the last step: the success line, the flag, and the kept copies are let go.
    void finish();

    install_changes& changes() { return changes_; }

private:
    void status(const wchar_t* text, DWORD pause_ms);
    std::vector<std::wstring>& key_list();
    void record_key(const std::wstring& key, bool only_if_created);
    bool write_app_file(const std::wstring& entry, const std::wstring& name);
    std::wstring installed_name() const;

    install_job& job_;
    HKEY root_;
    std::wstring own_suffix_;
    std::wstring other_suffix_;
    std::wstring display_name_;
    install_changes changes_;
};
