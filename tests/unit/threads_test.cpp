// Calls from several threads at once give the results of a serial run, bit
// for bit: the module state is serialised by the module lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

struct Call {
    std::string label;
    std::function<double()> run;
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Threads : public vireo_test::OnDataSet {
protected:
    Threads() : OnDataSet("") {}
    void SetUp() override
    {
        OnDataSet::SetUp();
        vh_mem_path("threads", memPath_, sizeof memPath_);
        // A pure stream, a mixture stream, and a stream with a mass-basis
        // composition of its own.
        make_stream("pure", "Nitrogen", nullptr);
        make_stream("mixture", "Natural Gas", nullptr);
        make_stream("own", "Ethanol", "mass");
    }
    void TearDown() override
    {
        for (CdvStream* s : streams_) vh_stream_close(s);
        OnDataSet::TearDown();
    }
    CdvStream* make_stream(const char* name, const char* primary, const char* basis)
    {
        vh_object_create("threads", name);
        vh_object_set_text("threads", name, "PRIMARY FLUID COMPONENT", primary);
        if (basis) {
            const std::string comp = std::string(name) + " composition";
            vh_object_create("threads", comp.c_str());
            vh_object_set_number("threads", comp.c_str(), "Ethanol", 0.4);
            vh_object_set_number("threads", comp.c_str(), "Water", 0.6);
            vh_object_set_text("threads", comp.c_str(), "fraction basis", basis);
            vh_object_set_text("threads", name, "composition object", comp.c_str());
        }
        streams_.push_back(vh_stream_open(memPath_, name));
        return streams_.back();
    }
    std::vector<Call> calls()
    {
        std::vector<Call> c;
        const char* fluids[] = {"Water", "Toluene", "Nitrogen", "Air", "Natural Gas", "Aqueous Ethanol", "Steam"};
        const double states[][2] = {{300, 1}, {350, 5}, {500, 20}};
        for (const char* f : fluids)
            for (const auto& s : states)
                for (const char* phase : {"liquid", "gas"}) {
                    const double T = s[0], P = s[1];
                    const std::string at = std::string(f) + " " + phase + " " + std::to_string(T);
                    c.push_back({"cond " + at, [=] { return lib_cond_for_phase(f, T, P, phase); }});
                    c.push_back({"cp " + at, [=] { return lib_cp_for_phase(f, T, P, phase); }});
                    c.push_back({"den " + at, [=] { return lib_den_for_phase(f, T, P, phase); }});
                    c.push_back({"vis " + at, [=] { return lib_vis_for_phase(f, T, P, phase); }});
                    c.push_back({"st " + at, [=] { return lib_st_for_phase(f, T, P, phase); }});
                    c.push_back({"z " + at, [=] { return lib_z_for_phase(f, T, P, phase); }});
                    c.push_back({"hvap " + at, [=] { return lib_hvap(f, T, P); }});
                    c.push_back({"phas " + at, [=] {
                                     double ts = 0, ps = 0;
                                     char word[128];
                                     lib_phas(f, T, P, &ts, &ps, word);
                                     return ts + ps;
                                 }});
                }
        for (CdvStream* s : streams_)
            for (const char* phase : {"liquid", "gas"}) {
                c.push_back({"stream cond", [=] { return lib_cond_for_stream(s, 320, 2, phase); }});
                c.push_back({"stream cp", [=] { return lib_cp_for_stream(s, 320, 2, phase); }});
                c.push_back({"stream den", [=] { return lib_den_for_stream(s, 320, 2, phase); }});
                c.push_back({"stream vis", [=] { return lib_vis_for_stream(s, 320, 2, phase); }});
                c.push_back({"stream mw", [=] { return lib_mw_for_stream(s); }});
            }
        return c;
    }

private:
    char memPath_[128];
    std::vector<CdvStream*> streams_;
};

}  // namespace

TEST_F(Threads, EightThreadsGiveTheSerialResultsBitForBit)
{
    const std::vector<Call> all = calls();
    for (const Call& c : all) c.run();  // warm-up: records loaded, mass fractions normalised
    std::vector<double> expected;
    for (const Call& c : all) expected.push_back(c.run());

    constexpr int kThreads = 8;
    constexpr int kCallsPerThread = 100000;
    std::atomic<int> mismatches{0};
    std::atomic<int> firstBad{-1};
    std::vector<std::thread> pool;
    for (int t = 0; t < kThreads; ++t)
        pool.emplace_back([&, t] {
            std::size_t i = static_cast<std::size_t>(t) * 7919u;
            for (int k = 0; k < kCallsPerThread; ++k) {
                i = (i + 104729u) % all.size();
                if (!same_bits(all[i].run(), expected[i])) {
                    ++mismatches;
                    int none = -1;
                    firstBad.compare_exchange_strong(none, static_cast<int>(i));
                }
            }
        });
    for (std::thread& th : pool) th.join();
    EXPECT_EQ(mismatches.load(), 0) << (firstBad >= 0 ? all[firstBad].label : "");
}

// Each thread reads the status of its own last call, while the others make
// calls whose status differs.
TEST_F(Threads, EachThreadReadsTheStatusOfItsOwnCalls)
{
    struct Expect {
        const char* fluid;
        double T;
        std::uint32_t flags;
    };
    // Toluene's liquid viscosity past its range, within it, and fluids the
    // data set does not hold.
    const Expect expects[] = {
        {"Toluene", 532.6, VIREO_STATUS_EXTRAPOLATED}, {"Toluene", 350.0, 0u},
        {"Unknown A", 300.0, VIREO_STATUS_NOT_AVAILABLE}, {"Toluene", 532.6, VIREO_STATUS_EXTRAPOLATED},
        {"Toluene", 350.0, 0u}, {"Unknown B", 300.0, VIREO_STATUS_NOT_AVAILABLE},
        {"Toluene", 532.6, VIREO_STATUS_EXTRAPOLATED}, {"Unknown C", 300.0, VIREO_STATUS_NOT_AVAILABLE},
    };
    for (const Expect& e : expects) lib_vis_for_phase(e.fluid, e.T, 1.0, "liquid");
    std::atomic<int> wrong{0};
    std::vector<std::thread> pool;
    for (const Expect& e : expects)
        pool.emplace_back([&wrong, e] {
            for (int k = 0; k < 20000; ++k) {
                lib_vis_for_phase(e.fluid, e.T, 1.0, "liquid");
                vireo_status s{};
                vireo_status_get(&s);
                const bool namesItsFluid = s.count == 0 || std::strcmp(s.notes[0].record, e.fluid) == 0;
                if (s.flags != e.flags || !namesItsFluid) ++wrong;
            }
        });
    for (std::thread& th : pool) th.join();
    EXPECT_EQ(wrong.load(), 0);
}
