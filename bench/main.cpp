// Runs the benchmarks and prints, for every pair "<name>_Engine" / "<name>_Layer" (or "_Library" / "_Layer"),
// the ratio of the layer's time to the engine's own, measured in the same run; and for every pair
// "<name>_Plain" / "<name>_Audited" the ratio of the work with the audit trail's recording to without it.

#include <benchmark/benchmark.h>

#include <QApplication>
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
        bool header = false;
        for (const auto& [name, time] : times_) {
            const auto cut = name.rfind("_Audited");
            if (cut == std::string::npos) continue;
            const auto plain = times_.find(name.substr(0, cut) + "_Plain" + name.substr(cut + 8));
            if (plain == times_.end() || plain->second <= 0) continue;
            if (!header)
                std::printf("\nRatios with the audit trail to without (audited time / plain time):\n");
            header = true;
            std::printf("  %-50s %.2f\n", name.substr(0, cut).c_str(), time / plain->second);
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    db::keepFreedMemoryForReuse();  // as the program does at start
    // Screens are measured too: widgets on Qt's offscreen platform unless the environment names another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
