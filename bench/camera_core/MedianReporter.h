#pragma once
// A console reporter that also keeps the median real and CPU time of every benchmark, so that a
// run can end with the ratios its targets are stated in.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[run.run_name.str()] = run.GetAdjustedRealTime();
                cpuMedians_[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of the named benchmark in the reporter's time unit; 0 when it did not run.
    double Median(const std::string& name) const {
        const auto found = medians_.find(name);
        return found == medians_.end() ? 0.0 : found->second;
    }

    // The same for the CPU time; on a busy machine it shows the work without the waiting.
    double CpuMedian(const std::string& name) const {
        const auto found = cpuMedians_.find(name);
        return found == cpuMedians_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> cpuMedians_;
};
