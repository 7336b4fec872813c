/*
 * Builds a main window on fake platform parts so app tests can drive it without the real system.
 * The harness makes the fakes, keeps plain pointers to them, and then hands ownership to a
 * Platform that the window is built on. Tests steer errors through `endpoints->fail` and resolver
 * answers through `resolver`, and read back what the window showed, opened or ended in the
 * recording lists. Because `form` is declared last, it is destroyed before `platform` and
 * `folder`, so the window never outlives the fakes it uses or the folder it writes its settings
 * into.
 */
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "app/main_form.h"
#include "fakes/fake_platform.h"
#include "platform/platform_error.h"

namespace konnexa::testing {

// An endpoint source that fails on demand with a platform error, like a table read whose
// system call went wrong.
class FailingEndpointSource : public FakeEndpointSource {
public:
    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override {
        // While `fail` is set, every read throws instead of returning a snapshot; clearing it goes
        // back to the fake's normal answers.
        if (fail) {
            throw PlatformError(13, "Keine Berechtigung");
        }
        return FakeEndpointSource::ReadTcpEndpoints();
    }

    bool fail = false;
};

// A resolver whose answers wake the window's event loop through a pipe, as the system's
// resolver does through its eventfd.
class NotifyingResolver : public FakeReverseResolver {
public:
    NotifyingResolver() {
        // The pipe is non-blocking, so the drain loop in TakeAnswers stops once the pipe is empty
        // instead of blocking.
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
            throw std::runtime_error("no pipe");
        }
    }
    ~NotifyingResolver() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    NotifyingResolver(const NotifyingResolver&) = delete;
    NotifyingResolver& operator=(const NotifyingResolver&) = delete;

    bool AnswerAndNotify(std::uint32_t handle, std::string name) {
        // If the fake rejects the answer, no byte is written, so the window's loop is not woken
        // for nothing.
        if (!Answer(handle, 0, std::move(name))) {
            return false;
        }
        const char byte = 1;
        return ::write(fds_[1], &byte, 1) == 1;
    }

    std::vector<LookupAnswer> TakeAnswers() override {
        // Empties the pipe before handing over answers; otherwise the read end would stay readable
        // and wake the loop again and again.
        char buffer[64];
        while (::read(fds_[0], buffer, sizeof buffer) > 0) {
        }
        return FakeReverseResolver::TakeAnswers();
    }

    // The read end is what the window watches; AnswerAndNotify writes to the other end.
    int NotifyHandle() const override { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

// A main window on fake seams with its own settings folder; records what it shows and asks.
struct FormHarness {
    FormHarness() {
        if (!folder.isValid()) {
            throw std::runtime_error("no temporary folder");
        }
        // The raw pointers stay valid after the moves below because `platform` now owns the
        // objects and lives as long as the harness.
        auto source = std::make_unique<FailingEndpointSource>();
        auto resolverFake = std::make_unique<NotifyingResolver>();
        auto hostFake = std::make_unique<FakeHostSystem>();
        endpoints = source.get();
        resolver = resolverFake.get();
        host = hostFake.get();
        platform.endpoints = std::move(source);
        platform.closer = std::make_unique<FakeConnectionCloser>();
        platform.resolver = std::move(resolverFake);
        platform.services = std::make_unique<FakeServiceNames>();
        platform.processes = std::make_unique<FakeProcessSource>();
        platform.host = std::move(hostFake);
    }

    QString SettingsPath() const { return folder.filePath(QStringLiteral("konnexa/konnexa.ini")); }

    // Calling Create again builds a new window before the old one is released, so for a moment
    // both exist on the same platform.
    TMainForm& Create(std::optional<bool> trayAvailable = false) {
        TMainForm::Options options;
        options.showError = [this](QWidget*, const QString& text) { errors << text; };
        options.showWarning = [this](QWidget*, const QString& text) { warnings << text; };
        options.openUrl = [this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        };
        // Program starts always report success, and no start is recorded.
        options.startProgram = [](const QString&) { return true; };
        options.terminate = [this] { ++terminations; };
        options.trayAvailable = trayAvailable;
        // Points the window at a file inside this harness's temporary folder, so runs never touch
        // the user's own settings.
        options.settingsPath = SettingsPath();
        form = std::make_unique<TMainForm>(platform, std::move(options));
        return *form;
    }

    // Destroys the window, which writes the settings.
    void Destroy() { form.reset(); }

    QTemporaryDir folder;
    Platform platform;
    FailingEndpointSource* endpoints = nullptr;
    NotifyingResolver* resolver = nullptr;
    FakeHostSystem* host = nullptr;
    QStringList errors;
    QStringList warnings;
    QStringList opened;
    int terminations = 0;
    std::unique_ptr<TMainForm> form;
};

}  // namespace konnexa::testing
