// A session manager for tests: speaks just enough of the X session management protocol to
// let clients register and to tell them that the session ends. It prints its address as the
// first line of standard output; every line then read from standard input asks each
// registered client to save itself for a shutdown, as a logout does. It ends when its input
// ends or after a minute.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::vector<SmsConn> registered;

void Forget(SmsConn connection) {
    std::erase(registered, connection);
}

Status RegisterClient(SmsConn connection, SmPointer /*data*/, char* previousId) {
    std::free(previousId);
    char* id = SmsGenerateClientID(connection);
    const Status replied = SmsRegisterClientReply(connection, id);
    std::free(id);
    registered.push_back(connection);
    return replied;
}

void InteractRequest(SmsConn connection, SmPointer /*data*/, int /*dialogType*/) {
    SmsInteract(connection);
}

void InteractDone(SmsConn /*connection*/, SmPointer /*data*/, Bool /*cancelShutdown*/) {}

void SaveYourselfRequest(SmsConn /*connection*/, SmPointer /*data*/, int /*saveType*/,
                         Bool /*shutdown*/, int /*interactStyle*/, Bool /*fast*/, Bool /*global*/) {
}

void SaveYourselfPhase2Request(SmsConn connection, SmPointer /*data*/) {
    SmsSaveYourselfPhase2(connection);
}

void SaveYourselfDone(SmsConn /*connection*/, SmPointer /*data*/, Bool success) {
    std::printf("saved %d\n", success ? 1 : 0);
    std::fflush(stdout);
}

void CloseConnection(SmsConn connection, SmPointer /*data*/, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(connection);
    Forget(connection);
    SmsCleanUp(connection);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
}

void SetProperties(SmsConn /*connection*/, SmPointer /*data*/, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) {
        SmFreeProperty(properties[i]);
    }
    std::free(properties);
}

void DeleteProperties(SmsConn /*connection*/, SmPointer /*data*/, int count, char** names) {
    for (int i = 0; i < count; ++i) {
        std::free(names[i]);
    }
    std::free(names);
}

void GetProperties(SmsConn connection, SmPointer /*data*/) {
    SmsReturnProperties(connection, 0, nullptr);
}

Status NewClient(SmsConn /*connection*/, SmPointer /*data*/, unsigned long* mask,
                 SmsCallbacks* callbacks, char** /*failureReason*/) {
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    return 1;
}

// Only the test's own processes know the address.
Bool AcceptAnyHost(char* /*hostName*/) {
    return True;
}

// The library's own handlers would end this program on a client's error.
void IgnoreIoError(IceConn /*connection*/) {}
void IgnoreError(IceConn /*connection*/, Bool /*swap*/, int /*offendingMinorOpcode*/,
                 unsigned long /*offendingSequence*/, int /*errorClass*/, int /*severity*/,
                 IcePointer /*values*/) {}

}  // namespace

int main() {
    char error[256] = {};
    IceSetIOErrorHandler(IgnoreIoError);
    IceSetErrorHandler(IgnoreError);
    if (!SmsInitialize("konnexa-test", "1.0", NewClient, nullptr, AcceptAnyHost, sizeof error,
                       error)) {
        std::fprintf(stderr, "session manager: %s\n", error);
        return 1;
    }
    int listenerCount = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&listenerCount, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "session manager: %s\n", error);
        return 1;
    }
    // Local sockets only: the network listeners stop at once and are never named.
    std::vector<IceListenObj> local;
    for (int i = 0; i < listenerCount; ++i) {
        char* name = IceGetListenConnectionString(listeners[i]);
        const std::string_view transport(name);
        if (transport.starts_with("local/") || transport.starts_with("unix/")) {
            IceSetHostBasedAuthProc(listeners[i], AcceptAnyHost);
            local.push_back(listeners[i]);
        } else {
            ::shutdown(IceGetListenConnectionNumber(listeners[i]), SHUT_RDWR);
        }
        std::free(name);
    }
    char* address = IceComposeNetworkIdList(static_cast<int>(local.size()), local.data());
    std::printf("%s\n", address);
    std::fflush(stdout);
    std::free(address);

    std::vector<IceConn> connections;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}};
        for (IceListenObj listener : local) {
            watched.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        }
        for (IceConn connection : connections) {
            watched.push_back({IceConnectionNumber(connection), POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), 1000) <= 0) {
            continue;
        }
        if (watched[0].revents != 0) {
            char line[64];
            if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
                break;
            }
            for (SmsConn client : registered) {
                SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleNone, False);
            }
        }
        for (std::size_t i = 0; i < local.size(); ++i) {
            if (watched[i + 1].revents != 0) {
                IceAcceptStatus status{};
                if (IceConn accepted = IceAcceptConnection(local[i], &status)) {
                    connections.push_back(accepted);
                }
            }
        }
        const std::size_t first = local.size() + 1;
        std::vector<IceConn> open;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            IceConn connection = connections[i];
            if (watched[first + i].revents == 0) {
                open.push_back(connection);
                continue;
            }
            switch (IceProcessMessages(connection, nullptr, nullptr)) {
                case IceProcessMessagesSuccess:
                    open.push_back(connection);
                    break;
                case IceProcessMessagesIOError:
                    // The client went without saying goodbye.
                    for (SmsConn client : std::vector<SmsConn>(registered)) {
                        if (SmsGetIceConnection(client) == connection) {
                            Forget(client);
                            SmsCleanUp(client);
                        }
                    }
                    IceCloseConnection(connection);
                    break;
                case IceProcessMessagesConnectionClosed:
                    break;  // closed by CloseConnection
            }
        }
        connections = std::move(open);
    }
    IceFreeListenObjs(listenerCount, listeners);
    return 0;
}
