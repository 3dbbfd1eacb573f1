// The load tool: viewers on WebSocket, check-ins at a steady rate, and the
// delay from each count's commit stamp to its last viewer.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct MeasureSettings {
    std::string label;                        // the row's name in the table
    unsigned short port = 0;                  // 127.0.0.1:port
    std::string ws_path;                      // the viewers' WebSocket path
    std::string ws_protocol;                  // sent as Sec-WebSocket-Protocol ("" for none)
    std::string check_in_path;                // POSTed {"token": code}
    std::string code;                         // the check-in code
    std::vector<std::string> student_tokens;  // one check-in each, in order
    int viewers = 200;
    int rate = 50;  // check-ins per second
    double duration_s = 60;
};

// Runs one measurement on one io_context and prints its table row.
int run_measure(const MeasureSettings& settings);

}  // namespace bench
