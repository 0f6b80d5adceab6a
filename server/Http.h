#pragma once
// The services' HTTP server: the library's server with the connection handling made safe against
// hostile local clients.
//
// - One request per connection, read under one whole deadline for its head and body
//   (kRequestSeconds): a client that drips a byte now and then is cut off like a silent one.
// - Enough workers (kWorkers) that a handful of slow or stalled clients never take them all.
// - The listening socket is this program's alone: no SO_REUSEPORT, so a second start on the same
//   port fails instead of sharing the port's connections; a longer listen queue (kBacklog).
//
// The connection being served is known to its handler through currentConnection(), so a fault can
// reset it or watch for its peer going away.
#include <httplib.h>

#include <string>
#include <string_view>

namespace pps {

class HttpServer : public httplib::Server {
public:
    static constexpr int kRequestSeconds = 10;
    static constexpr int kIoSeconds = 5;  // longest wait for one read or write
    static constexpr int kWorkers = 96;
    static constexpr int kBacklog = 128;

    HttpServer();

    // Binds 127.0.0.1:port (0: a free port) and returns the port, or -1 with the reason in error.
    int bindLoopback(int port, std::string& error);
    // Serves one request read from `raw` as if it had come from 127.0.0.1 on a connection, and
    // returns what was written back: the fuzz targets drive every handler this way, no socket.
    std::string serveRaw(std::string_view raw);

private:
    bool process_and_close_socket(socket_t sock) override;
    socket_t listenSocket_ = -1;
};

// The socket of the request this thread is serving, -1 outside a request.
int currentConnection();
// True once the peer of a connection has closed it or reset it.
bool peerGone(int sock);

}  // namespace pps
