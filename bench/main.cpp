// Runs the benchmarks and prints, for every pair "<name>_Engine" / "<name>_Layer" (or "_Library" / "_Layer"),
// the ratio of the layer's time to the engine's own, measured in the same run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios to the engine's own speed (layer time / engine time):\n");
        for (const auto& [name, time] : times_) {
            const auto cut = name.rfind("_Layer");
            if (cut == std::string::npos) continue;
            for (const char* base : {"_Engine", "_Library"}) {
                const auto other = times_.find(name.substr(0, cut) + base + name.substr(cut + 6));
                if (other != times_.end() && other->second > 0)
                    std::printf("  %-50s %.2f\n", name.substr(0, cut).c_str(), time / other->second);
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
