// Molecular weight of a record and the conversions of a mixture's fractions
// between mass and mole basis.
#ifndef VIREO_CORRELATIONS_MOLECULAR_WEIGHT_H
#define VIREO_CORRELATIONS_MOLECULAR_WEIGHT_H

#include "frame/property_record.h"

namespace vireo {

// g/mol: the bound stream's "MOLECULAR WEIGHT" while bound, a mixture's
// fraction-weighted value, or the component's MolWt. A negative value falls
// back to the record's own MolWt.
double record_mw(CdvPropertyObject& record);
// Σ x_i·M_i over the members (mole basis, converted from mass basis and back
// when the mixture is on mass basis), or -0.001 when not positive.
double mixture_mw(CdvPropertyObject& mixture);
// In place: fractions to mole basis and "mole" (unless already "mole").
void comp_to_mole_basis(CdvPropertyObject& mixture);
// In place: fractions to mass basis and "mass" (unless already "mass").
void comp_to_mass_basis(CdvPropertyObject& mixture);

// True when the basis word is "mass" (without regard to case).
bool is_mass_basis(const CdvPropertyObject& mixture);
bool is_mole_basis(const CdvPropertyObject& mixture);

// Frames a mixing rule in mole fractions: a mass-basis mixture is converted
// to mole basis for the scope and back to mass basis at its end.
class MoleBasisScope {
public:
    explicit MoleBasisScope(CdvPropertyObject& mixture);
    // The heat-capacity rules treat every basis word other than "mole" as mass.
    static MoleBasisScope unless_mole(CdvPropertyObject& mixture);
    ~MoleBasisScope();
    MoleBasisScope(const MoleBasisScope&) = delete;
    MoleBasisScope& operator=(const MoleBasisScope&) = delete;

private:
    MoleBasisScope(CdvPropertyObject& mixture, bool convert);
    CdvPropertyObject& mixture_;
    bool converted_;
    double entryFractions_[MAX_MEMBERS];
};

// Σ x_i·v_i over the members, on mole fractions (a mass-basis mixture is
// converted for the call), v_i = value(member, T, P), the fractions as they
// stand (not normalised). A member without a record or without a positive
// value leaves the mixture without one: the not-available result.
double mole_fraction_sum(CdvPropertyObject& mixture, double T, double P,
                         double (*value)(CdvPropertyObject& member, double T, double P));

// A member that takes part in the basis conversions and the sums that test
// validity: its record exists and its stored object exists.
inline bool valid_member(const CdvPropertyObject* member) { return member && member->IsValid(); }

}  // namespace vireo

#endif
