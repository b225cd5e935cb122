// A local HTTP server for tests: a free loopback port, served from its own thread.
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <httplib.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A port on which nothing listens: bound once by us, then released.
inline int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// An address that refuses connections.
inline std::string refusedUrl(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(freePort()) + path;
}

struct LocalServer {
    httplib::Server server; // add the handlers before start()
    int port = 0;

    // Binds and serves; true once the server is running.
    bool start() {
        std::signal(SIGPIPE, SIG_IGN); // the server may write to a socket the client closed
        server.set_keep_alive_timeout(1);
        server.set_keep_alive_max_count(1); // no idle connection keeps the server from stopping
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) return false;
        thread_ = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return server.is_running();
    }
    void stop() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    ~LocalServer() { stop(); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

  private:
    std::thread thread_;
};
