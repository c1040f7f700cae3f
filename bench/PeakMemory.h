#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

// The process's peak resident memory, as Linux counts it; the benchmark and the
// flat-memory tests read it the same way.
namespace bench {

inline long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Starts the peak again from what the process holds now.
inline void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
