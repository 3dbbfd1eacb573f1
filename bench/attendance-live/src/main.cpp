// veltra-bench-attendance-live: the load tool of bench/attendance-live/run.
//
//   veltra-bench-attendance-live reference PORT
//   veltra-bench-attendance-live measure LABEL PORT WS_PATH WS_PROTOCOL CHECK_IN_PATH CODE TOKENS_FILE
//                                VIEWERS RATE DURATION_S
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "measure.hpp"
#include "reference_server.hpp"

// Dispatches on the first argument. reference starts the loopback server; measure fills
// MeasureSettings from ten positional arguments and runs one measurement. Anything else, or a
// wrong argument count, prints usage.
int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "reference" && argc == 3) return bench::run_reference_server(static_cast<unsigned short>(std::atoi(argv[2])));
    if (command == "measure" && argc == 12) {
        bench::MeasureSettings s;
        s.label = argv[2];
        s.port = static_cast<unsigned short>(std::atoi(argv[3]));
        s.ws_path = argv[4];
        s.ws_protocol = argv[5];
        s.check_in_path = argv[6];
        s.code = argv[7];
        // Takes one student token per non-empty line, kept in file order; a file that cannot be
        // opened yields no tokens and therefore no check-ins.
        std::ifstream tokens(argv[8]);
        for (std::string line; std::getline(tokens, line);)
            if (!line.empty()) s.student_tokens.push_back(line);
        s.viewers = std::atoi(argv[9]);
        s.rate = std::atoi(argv[10]);
        // atoi and atof give 0 for text that is not a number, so a bad VIEWERS, RATE or DURATION_S
        // quietly becomes zero.
        s.duration_s = std::atof(argv[11]);
        return bench::run_measure(s);
    }
    std::cerr << "usage: " << argv[0] << " reference PORT\n"
              << "       " << argv[0]
              << " measure LABEL PORT WS_PATH WS_PROTOCOL CHECK_IN_PATH CODE TOKENS_FILE VIEWERS RATE DURATION_S\n";
    // 64 is the sysexits usage-error status.
    return 64;
}
