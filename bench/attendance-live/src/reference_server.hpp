// The smallest broadcast server on the same library as the service: a POST
// adds one to a counter, stamps the time and sends the count to every
// WebSocket viewer. Its delays are the floor the service is compared with.
#pragma once

namespace bench {

// Serves on 127.0.0.1:port until killed, on one thread.
int run_reference_server(unsigned short port);

}  // namespace bench
