// Molecular weight and composition basis.
#include "correlations/molecular_weight.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "frame/entry.h"
#include "frame/text.h"

namespace vireo {

bool is_mass_basis(const CdvPropertyObject& m) { return iequals(m.fractionBasis, "mass"); }
bool is_mole_basis(const CdvPropertyObject& m) { return iequals(m.fractionBasis, "mole"); }

namespace {

// The bound stream's "MOLECULAR WEIGHT" when it has one of 0 or more.
bool stream_mw(const CdvPropertyObject& r, double& mw)
{
    if (!r.streamBound || !r.stream) return false;
    mw = -1.0;
    char units[256];
    return r.stream->GetValueWithInheritance("MOLECULAR WEIGHT", mw, units, nullptr, sizeof units) && mw >= 0.0;
}

// Every member with a fraction has a molecular weight of its own.
bool members_have_mw(const CdvPropertyObject& m)
{
    for (int i = 0; i < m.memberCount; ++i) {
        const CdvPropertyObject* member = m.memberRecords[i];
        if (m.memberFractions[i] != 0.0 && member && !member->isMixture && !member->molWtKnown) return false;
    }
    return true;
}

// lib_mw's value: record_mw where it stands for a molecular weight, the
// not-available result where the record has none: a component whose "MolWt"
// is missing or no number (record_mw would give the 0 it was loaded as), a
// mixture whose fractions sum to nothing or whose member has no molecular
// weight. A host stream's own "MOLECULAR WEIGHT" is taken as it stands.
double exported_mw(CdvPropertyObject& r)
{
    double mw = 0.0;
    if (stream_mw(r, mw)) return mw;
    if (r.isMixture) {
        mw = mixture_mw(r);
        return mw > 0.0 && members_have_mw(r) ? mw : NOT_AVAILABLE;
    }
    return r.molWtKnown ? record_mw(r) : NOT_AVAILABLE;
}

}  // namespace

double record_mw(CdvPropertyObject& r)
{
    double fromStream = 0.0;
    // A stream without a usable "MOLECULAR WEIGHT" leaves the fluid's own
    // value, which for a mixture is its members' average.
    if (stream_mw(r, fromStream)) return fromStream;
    const double mw = r.isMixture ? mixture_mw(r) : r.MolWt;
    return mw >= 0.0 ? mw : r.MolWt;
}

double mixture_mw(CdvPropertyObject& m)
{
    MoleBasisScope moles(m);
    double sum = 0.0;
    for (int i = 0; i < m.memberCount; ++i)
        if (const CdvPropertyObject* member = m.memberRecords[i]) sum += member->MolWt * m.memberFractions[i];
    return sum > 0.0 ? sum : NOT_AVAILABLE;
}

void comp_to_mole_basis(CdvPropertyObject& m)
{
    if (is_mole_basis(m)) return;
    double s = 0.0;
    for (int i = 0; i < m.memberCount; ++i)
        if (valid_member(m.memberRecords[i])) s += m.memberFractions[i] / m.memberRecords[i]->MolWt;
    for (int i = 0; i < m.memberCount; ++i)
        if (valid_member(m.memberRecords[i]))
            m.memberFractions[i] = m.memberFractions[i] / s / m.memberRecords[i]->MolWt;
    copy_text(m.fractionBasis, sizeof m.fractionBasis, "mole");
}

void comp_to_mass_basis(CdvPropertyObject& m)
{
    if (is_mass_basis(m)) return;
    double s = 0.0;
    for (int i = 0; i < m.memberCount; ++i)
        if (valid_member(m.memberRecords[i])) s += m.memberFractions[i] * m.memberRecords[i]->MolWt;
    for (int i = 0; i < m.memberCount; ++i)
        if (valid_member(m.memberRecords[i]))
            m.memberFractions[i] = m.memberFractions[i] * m.memberRecords[i]->MolWt / s;
    copy_text(m.fractionBasis, sizeof m.fractionBasis, "mass");
}

MoleBasisScope::MoleBasisScope(CdvPropertyObject& m, bool convert) : mixture_(m), converted_(convert)
{
    if (!converted_) return;
    std::memcpy(entryFractions_, m.memberFractions, sizeof entryFractions_);
    comp_to_mole_basis(mixture_);
}

MoleBasisScope::MoleBasisScope(CdvPropertyObject& m) : MoleBasisScope(m, is_mass_basis(m)) {}

MoleBasisScope MoleBasisScope::unless_mole(CdvPropertyObject& m) { return MoleBasisScope(m, !is_mole_basis(m)); }

namespace {

// The valid members' fractions already sum to 1, to rounding.
bool normalised(const CdvPropertyObject& m, const double* fractions)
{
    double sum = 0.0;
    for (int i = 0; i < m.memberCount; ++i)
        if (valid_member(m.memberRecords[i])) sum += fractions[i];
    return std::fabs(sum - 1.0) <= 8.0 * m.memberCount * std::numeric_limits<double>::epsilon();
}

}  // namespace

MoleBasisScope::~MoleBasisScope()
{
    if (!converted_) return;
    comp_to_mass_basis(mixture_);
    // Mass fractions that came in normalised go back exactly as they came:
    // the round trip through mole fractions would otherwise move their last
    // bits, and every later call on the record would see other fractions.
    if (normalised(mixture_, entryFractions_))
        std::memcpy(mixture_.memberFractions, entryFractions_, sizeof entryFractions_);
}

double mole_fraction_sum(CdvPropertyObject& m, double T, double P,
                         double (*value)(CdvPropertyObject& member, double T, double P))
{
    MoleBasisScope moles(m);
    double sum = 0.0;
    for (int i = 0; i < m.memberCount; ++i) {
        CdvPropertyObject* member = m.memberRecords[i];
        const double v = member ? value(*member, T, P) : NOT_AVAILABLE;
        // The member's -0.001 in the sum would give a small wrong number, or
        // a negative one, rather than the not-available result.
        if (!(v > 0.0)) return NOT_AVAILABLE;
        sum += m.memberFractions[i] * v;
    }
    return sum;
}

}  // namespace vireo

using namespace vireo;

VIREO_EXPORT double lib_mw(const char* name)
{
    return guarded(NOT_AVAILABLE, [&] {
        CdvPropertyObject* r = named_record(name);
        return r ? exported_mw(*r) : NOT_AVAILABLE;
    });
}

VIREO_EXPORT double lib_mw_for_stream(const CdvStream* stream)
{
    return guarded(NOT_AVAILABLE, [&] {
        return with_stream_record(stream, NOT_AVAILABLE, [](CdvPropertyObject& r) { return exported_mw(r); });
    });
}
