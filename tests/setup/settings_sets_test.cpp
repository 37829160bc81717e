/*
 * Checks that the install and update settings sets write the golden texts from their defaults. It
 * also checks that their ui.mode and ui.console keys read and write variables the caller owns, and
 * that every variable survives a write followed by a parse. Each set is built over a ui_vars pair
 * passed by reference, so a write reads the current values and a parse stores into them.
 */
#include <gtest/gtest.h>

#include "settings_golden.h"
#include "setup/settings_sets.h"

namespace {

// Stands in for the setup context's two ui. members.
struct ui_vars {
    uint32_t mode = 1;
    bool console = false;
};

// A failed write is recorded as a test failure, but whatever text holds is still returned.
std::string write_text(const ini_store& store)
{
    std::string text;
    EXPECT_TRUE(store.write(text));
    return text;
}

// Only the first occurrence is replaced. If from is absent, the test fails and the text comes back
// unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(settings_sets, defaults_write_the_golden_texts)
{
    ui_vars ui;
    install_settings install(ui.mode, ui.console, false);
    update_settings update(ui.mode, ui.console);
    EXPECT_EQ(write_text(install.store), golden_install_settings);
    EXPECT_EQ(write_text(update.store), golden_update_settings);

    // The administrator default changes its own line and nothing else.
    install_settings admin(ui.mode, ui.console, true);
    // Keys are padded to one column: 16 characters of "install.as_admin" plus 35 spaces make 51,
    // as do "ui.mode" plus 44 and "ui.console" plus 41.
    const std::string line = "install.as_admin" + std::string(35, ' ');
    EXPECT_EQ(write_text(admin.store), replaced(golden_install_settings, line + "0\r\n", line + "1\r\n"));
}

TEST(settings_sets, ui_keys_are_the_contexts_variables)
{
    ui_vars ui;
    install_settings install(ui.mode, ui.console, false);
    update_settings update(ui.mode, ui.console);
    const std::string mode = "ui.mode" + std::string(44, ' ');
    const std::string console = "ui.console" + std::string(41, ' ');

    // The values change after the sets were built, and the written text must show the new ones, so
    // the sets read the variables at write time.
    ui.mode = 3;
    ui.console = true;
    for (const ini_store* store : {&install.store, &update.store}) {
        const std::string text = write_text(*store);
        EXPECT_NE(text.find(mode + "3\r\n"), std::string::npos);
        EXPECT_NE(text.find(console + "1\r\n"), std::string::npos);
    }

    // The parse stores into ui itself. The update set accepts the hex form "0x00000003", and
    // install.ui_mode then reads 3, because both sets work on the same variable.
    install.store.parse("ui.mode 2\nui.console 0\n", "install.ini");
    EXPECT_EQ(ui.mode, 2u);
    EXPECT_FALSE(ui.console);
    update.store.parse("ui.mode 0x00000003\n", "update.ini");
    EXPECT_EQ(ui.mode, 3u);
    EXPECT_EQ(install.ui_mode, 3u);
}

TEST(settings_sets, every_written_variable_reads_back)
{
    ui_vars ui;
    install_settings install(ui.mode, ui.console, false);
    install.setup_package = L"C:\\pkg\\setup.exe";
    install.as_admin = true;
    install.path = L"C:\\Program Files\\Valmox 2\\";
    install.group = L"";
    install.uninstaller = false;
    install.launch_app = true;
    install.launch_app_as_admin = true;
    install.exe_bitness = 64;
    // Leading and trailing spaces and a non-ASCII letter must survive the round trip.
    install.app_template = L" D:\\templ\u00e9 ";
    install.eula_accepted = true;
    install.ui_rect = rect32{-8, 10, 1200, 900};
    ui.mode = 2;
    ui.console = true;

    update_settings update(ui.mode, ui.console);
    update.setup_package = L"E:\\setup.exe";
    update.this_exe = L"C:\\Program Files\\Valmox 2\\valmox2.exe";
    update.as_admin = true;
    update.exe_bitness = 32;

    // other starts from the defaults (mode 1, console off), so reading mode 2 and console on shows
    // both came from the text.
    ui_vars other;
    install_settings install2(other.mode, other.console, false);
    update_settings update2(other.mode, other.console);
    const std::string install_text = write_text(install.store);
    const std::string update_text = write_text(update.store);
    install2.store.parse(install_text, "install.ini");
    update2.store.parse(update_text, "update.ini");

    EXPECT_EQ(install2.setup_package, install.setup_package);
    EXPECT_TRUE(install2.as_admin);
    EXPECT_EQ(install2.path, install.path);
    EXPECT_EQ(install2.group, L"");
    EXPECT_FALSE(install2.uninstaller);
    EXPECT_TRUE(install2.launch_app);
    EXPECT_TRUE(install2.launch_app_as_admin);
    EXPECT_EQ(install2.exe_bitness, 64u);
    EXPECT_EQ(install2.app_template, install.app_template);
    EXPECT_TRUE(install2.eula_accepted);
    EXPECT_EQ(install2.ui_rect.left, -8);
    EXPECT_EQ(install2.ui_rect.bottom, 900);
    EXPECT_EQ(other.mode, 2u);
    EXPECT_TRUE(other.console);
    EXPECT_EQ(update2.setup_package, update.setup_package);
    EXPECT_EQ(update2.this_exe, update.this_exe);
    EXPECT_TRUE(update2.as_admin);
    EXPECT_EQ(update2.exe_bitness, 32u);
    // The parsed sets must write back byte-for-byte the text they were read from.
    EXPECT_EQ(write_text(install2.store), install_text);
    EXPECT_EQ(write_text(update2.store), update_text);
}

}  // namespace
