// The main window built in the benchmark's own process, offscreen, over the real library and a
// real emulator of its own, with messages nobody has to answer; and the process's resident memory.
#pragma once

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/tavrin_app.h"
#include "app/tavrin_dlg.h"
#include "support/answered_messages.h"
#include "support/emulator_process.h"

namespace tavrin::bench {

inline double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return static_cast<double>(std::atol(line.c_str() + 6)) / 1024.0;
    return -1;
}

// Runs the event loop until `condition` holds; false after 10 s.
inline bool PumpUntil(const std::function<bool()>& condition)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class InProcessWindow {
public:
    // Starts the emulator and the window, and waits until the keyboard's arrival is followed;
    // false with `error` set when either did not start.
    bool Start(std::string& error)
    {
        if (!emulator_.Start()) {
            error = "tolvex-emu did not start";
            return false;
        }
        ::setenv("HOME", emulator_.Folder().c_str(), 1);
        ::setenv("TOLVEX_EMULATOR", emulator_.SocketPath().c_str(), 1);
        app_.Paths() = app::BuildPathTable(testing::BinaryFolder() + "/tavrin");
        app_.Texts() = model::LanguageTexts(app_.Paths().base, app_.SettingsKey(), model::kDefaultLanguage);
        app::WindowOptions options;
        options.shownOnce = true;
        options.runtimeFolder = emulator_.Folder();
        options.messages = &messages_;
        window_ = std::make_unique<app::CTavrinDlg>(app_, std::move(options));
        if (!window_->Initialise() || !PumpUntil([&] { return window_->WindowReady() && Present(); })) {
            error = "the window did not start";
            return false;
        }
        return true;
    }
    ~InProcessWindow()
    {
        if (window_)
            window_->CloseDown();
    }

    // The keyboard is there, and the tray shows it.
    bool Present() const
    {
        return window_->Keyboard()->Presence()->LastPresence() != 0 && window_->Tray()->Icon() == model::kConnectedIcon;
    }
    app::CTavrinDlg& Window() { return *window_; }
    testing::EmulatorProcess& Emulator() { return emulator_; }

private:
    testing::EmulatorProcess emulator_;
    app::CTavrinApp app_;
    testing::AnsweredMessages messages_;
    std::unique_ptr<app::CTavrinDlg> window_;  // last: goes first
};

}  // namespace tavrin::bench
