// The data-set reader on arbitrary bytes: parse, then read back every object
// and slot through the host's C API. Its corpus holds files nested far
// deeper than the reader takes, and CI runs it on inputs up to 1 MB.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vireo_fuzz;
    static const bool init = [] {
        vh_set_message_sink(quiet_sink, nullptr);
        return true;
    }();
    (void)init;
    const std::string file = scratch_dir() + "/pxprop.toml";
    write_file(file, data, size);
    vh_dataset_forget_all();
    const std::string path = scratch_dir() + "\\PXPROP";
    const int n = vh_dataset_object_count(path.c_str());
    for (int i = 0; i < n; ++i) {
        char name[64];  // deliberately small: long names must be refused, not cut
        if (!vh_dataset_object_name(path.c_str(), i, name, sizeof name)) continue;
        const int slots = vh_object_slot_count(path.c_str(), name);
        for (int s = 0; s < slots; ++s) {
            char slot[64];
            if (!vh_object_slot_name(path.c_str(), name, s, slot, sizeof slot)) continue;
            double value;
            char text[32];
            vh_object_slot_kind(path.c_str(), name, slot);
            vh_object_get_number(path.c_str(), name, slot, &value, text, sizeof text);
            vh_object_get_text(path.c_str(), name, slot, text, sizeof text);
            const int items = vh_object_get_list_length(path.c_str(), name, slot);
            for (int k = 0; k < items; ++k) vh_object_get_list_item(path.c_str(), name, slot, k, text, sizeof text);
        }
        char parent[32];
        vh_object_get_parent(path.c_str(), name, parent, sizeof parent);
    }
    return 0;
}
