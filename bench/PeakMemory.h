#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

// The process's resident memory, as Linux counts it; the benchmark and the
// flat-memory tests read it the same way.
namespace bench {

// A "key: N kB" line of /proc/self/status; 0 when it has none.
inline long ProcStatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    }
    return 0;
}

// The peak since the process started or since the last ResetPeakResident.
inline long PeakResidentKb() {
    return ProcStatusKb("VmHWM:");
}

// What the process holds now.
inline long ResidentKb() {
    return ProcStatusKb("VmRSS:");
}

// Starts the peak again from what the process holds now.
inline void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
