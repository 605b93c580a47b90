// A fixture base for tests of the real main window on a medium folder of their own: a fresh folder in
// the temporary folder per test, removed afterwards, with the window closed and the working folder
// put back (the program changes it to its own folder).
#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "window_test_util.h"

namespace testutil {

class ScratchMediumTest : public ::testing::Test {
protected:
    explicit ScratchMediumTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        InitApplication();
        wchar_t cwd[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, cwd);
        savedCwd_ = cwd;
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        dir_ = std::filesystem::path(tmp) / (prefix_ + "-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        window.reset();
        Pump();
        SetCurrentDirectoryW(savedCwd_.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Opens and shows the main window over the Setup.ini in the folder, as the program would from there,
    // with `storedLanguage` as the choice remembered from an earlier start.
    app::TFMain& OpenWindow(const std::string& storedLanguage, std::optional<RECT> workArea = std::nullopt) {
        app::MainWindowOptions options;
        options.programPath = (dir_ / "Setup.exe").u16string();
        options.loadStoredLanguage = [storedLanguage] { return storedLanguage; };
        options.storeLanguage = [](const std::string&) {};
        options.workArea = workArea;
        window = std::make_unique<app::TFMain>(options);
        window->Show();
        Pump();
        return *window;
    }

    std::filesystem::path dir_;
    std::unique_ptr<app::TFMain> window;

private:
    std::string prefix_;
    std::wstring savedCwd_;
};

}  // namespace testutil
