// Mixtures and stream binding: the member fields of a property record, filled
// from the record's own stored composition or from the composition carried by
// the host stream it is bound to for one call.
#ifndef VIREO_FRAME_MIXTURE_H
#define VIREO_FRAME_MIXTURE_H

#include "frame/property_record.h"

namespace vireo {

// Fills the mixture fields: a bound stream's composition wins over the
// record's own.
void LoadComposition(CdvPropertyObject& record);
// Resolves member names to their cached records.
void LinkMembers(CdvPropertyObject& record);
// The summary fields of a linked composition (frame/status_notes.cpp).
void summarise_composition(CdvPropertyObject& record);
// Binds the record to stream (a new handle of its own) and reloads its
// composition; with releaseOnly nonzero only releases any binding.
void BindStream(CdvPropertyObject& record, const CdvValueObject* stream, int releaseOnly);
// Ends a binding, dropping a composition that came from the stream.
void UnbindStream(CdvPropertyObject& record);
// Destroys the record's stream handle.
void ReleaseStream(CdvPropertyObject& record);

// 1 and the basis of name's stored composition ("mole" when unstated), or 0
// when name has none. basis holds at least 128 characters.
int stored_composition_basis(const char* name, char* basis);

}  // namespace vireo

#endif
