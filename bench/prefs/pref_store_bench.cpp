// One saved write and one saved read on a store in a temporary folder (the game writes
// money on every pickup, so a write must stay far below a frame; target under 2 ms).
// Run with --benchmark_repetitions=N to see the median over repetitions.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/prefs/pref_store.h"

namespace {

class ScratchStore {
public:
    ScratchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "railhop-prefs-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        store_ = railhop::PrefStore::open(dir_, err_);
        if (!store_->persistent()) throw std::runtime_error("no store: " + err_.str());
        for (int i = 0; i < 16; ++i) store_->setInt("key" + std::to_string(i), i);
    }
    ~ScratchStore() {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    railhop::PrefStore& store() { return *store_; }

private:
    std::string dir_;
    std::ostringstream err_;
    std::unique_ptr<railhop::PrefStore> store_;
};

void BM_SetInt(benchmark::State& state) {
    ScratchStore scratch;
    int money = 10;
    for (auto _ : state) scratch.store().setInt("_Money", ++money);
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetFloat(benchmark::State& state) {
    ScratchStore scratch;
    float fuel = 9.0f;
    for (auto _ : state) scratch.store().setFloat("_TrainSpeed", fuel += 0.5f);
}
BENCHMARK(BM_SetFloat)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GetInt(benchmark::State& state) {
    ScratchStore scratch;
    scratch.store().setInt("_Money", 250);
    for (auto _ : state) benchmark::DoNotOptimize(scratch.store().getInt("_Money", 10));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HasKeyAbsent(benchmark::State& state) {
    ScratchStore scratch;
    for (auto _ : state) benchmark::DoNotOptimize(scratch.store().hasKey("tut1"));
}
BENCHMARK(BM_HasKeyAbsent)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A pause: the checkpoint with a full sync, after one write.
void BM_WriteThenSync(benchmark::State& state) {
    ScratchStore scratch;
    int money = 10;
    for (auto _ : state) {
        scratch.store().setInt("_Money", ++money);
        scratch.store().sync();
    }
}
BENCHMARK(BM_WriteThenSync)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
