// Runs the benchmarks and prints, for every pair "<name>_Engine" / "<name>_Layer" (or "_Library" / "_Layer"),
// the ratio of the layer's time to the engine's own, measured in the same run.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <map>
#include <string>

#include "platform/db/memory.h"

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
            // "<base>[_<variant>]_Layer" is compared with "<base>_Engine" or "<base>_Library".
            const std::string stem = name.substr(0, cut);
            for (std::string base = stem;;) {
                bool found = false;
                for (const char* suffix : {"_Engine", "_Library"}) {
                    const auto other = times_.find(base + suffix + name.substr(cut + 6));
                    if (other != times_.end() && other->second > 0) {
                        std::printf("  %-50s %.2f\n", stem.c_str(), time / other->second);
                        found = true;
                    }
                }
                const auto underscore = base.rfind('_');
                if (found || underscore == std::string::npos || underscore <= 3) break;
                base.erase(underscore);
            }
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    db::keepFreedMemoryForReuse();  // as the program does at start
    // Painting benchmarks need fonts: a GUI application, on the offscreen platform unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
