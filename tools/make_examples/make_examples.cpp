// make_examples DIR: writes three small example tables of a parts business
// into DIR, through the kit: CUSTOMER.DBF, PARTS.DBF and ORDERS.DBF with its
// memo file ORDERS.DBT. Together they hold every field type (C N F D L M).
// CUSTOMER.DBF is in code page 850 (id byte 0x02), with a few customers
// abroad whose names use its letters; the others are in 437. Existing files
// of those names are replaced.
#include "kit/kit.h"
#include "platform/codepage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes three tables one after another through the kit, which keeps a current table: a successful
// create makes the new file the one that the following add calls fill. The functions customers,
// parts and orders each create their table and then add literal rows, whose values must stand in
// the order of the field definitions. Text passes through in_page on its way to the kit, so the
// page used there has to match the code page id the table was created with. A failure comes back
// as false through each level and ends the run.
bool create(const std::string& dir, const char* name, const std::vector<KitFieldDef>& fields) {
    std::string path = dir + "/" + name;
    if (kit_create(path.c_str(), static_cast<int>(fields.size()), fields.data(), 0) < 0) {
        std::fprintf(stderr, "make_examples: cannot create %s\n", path.c_str());
        return false;
    }
    return true;
}

// UTF-8 text as the bytes of a code page (characters it lacks as "?").
std::string in_page(const char* utf8, const plat::CodePage& page) {
    std::string out;
    // Read as unsigned char, so that bytes from 0x80 up compare as positive numbers. The loop ends
    // at the terminating zero byte.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        char32_t ch = *p++;
        if (ch >= 0x80) {
            // The lead byte tells how many continuation bytes follow, and the mask keeps its
            // payload bits. For "Ø", bytes C3 98: more is 1, C3 & 1F gives 3, and 3 << 6 | 18
            // gives D8, the character's code point.
            int more = ch >= 0xF0 ? 3 : ch >= 0xE0 ? 2 : 1;
            ch &= 0x3F >> more;
            // Stops early at a byte that is no continuation byte. The terminating zero is one of
            // these, so a sequence cut short cannot carry p past the end of the text.
            for (; more > 0 && (*p & 0xC0) == 0x80; --more) ch = ch << 6 | (*p++ & 0x3F);
            int b = plat::codepage_byte(page, ch);
            out += static_cast<char>(b < 0 ? '?' : b);
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

// One record: a value per field in order, as kit_replace takes them (UTF-8,
// stored in the table's code page); a memo field takes its text.
bool add(const std::vector<const char*>& values, const plat::CodePage& page = plat::codepage_437()) {
    // The record is blanked, filled field by field and appended only at the end; a field that
    // fails returns before kit_append, so no half-filled record is added. The loop follows the
    // values, so a row shorter than the field list would leave its last fields as kit_blank set
    // them.
    kit_blank();
    for (size_t i = 0; i < values.size(); ++i) {
        // The kit numbers fields from 1, the vector from 0: values[0] goes to field 1.
        long f = kit_field_at(static_cast<int>(i) + 1);
        if (f < 0) return false;
        const std::string text = in_page(values[i], page);
        // Memo text takes its own call, even when it is empty, as in several orders.
        int r = kit_field_type(f) == 'M' ? kit_memo_write(f, 0, text.c_str(), -1) : kit_replace(f, text.c_str());
        if (r != 0) return false;
    }
    return kit_append() == 0;
}

bool customers(const std::string& dir) {
    // The id is a setting of the kit for tables created from now on, not an argument of create, so
    // it has to be set before the call.
    kit_set_new_codepage_id(plat::codepage_id(850));
    const bool made = create(dir, "CUSTOMER", {kit_field_def("CUSTNO", 'N', 5), kit_field_def("NAME", 'C', 25), kit_field_def("CITY", 'C', 15),
                                  kit_field_def("STATE", 'C', 2), kit_field_def("PHONE", 'C', 13), kit_field_def("SINCE", 'D', 8),
                                  kit_field_def("CREDIT", 'N', 9, 2), kit_field_def("ACTIVE", 'L', 1)});
    // Put back before the result is tested, so the failure path restores it too. The other two
    // tables set no id of their own and depend on this.
    kit_set_new_codepage_id(plat::codepage_id(437));
    if (!made) return false;
    // Dates are eight digits, year first: "19860412" is 12 April 1986. An empty string, as for
    // customer 1010, leaves the date blank.
    const std::vector<std::vector<const char*>> rows = {
        {"1001", "Harbor Marine Supply", "Portland", "ME", "(207)555-0141", "19860412", "5000.00", "T"},
        {"1002", "Miller & Sons Hardware", "Dayton", "OH", "(937)555-0187", "19870130", "2500.00", "T"},
        {"1003", "Blue Ridge Outfitters", "Roanoke", "VA", "(540)555-0112", "19880915", "7500.00", "T"},
        {"1004", "Cascade Tool Rental", "Tacoma", "WA", "(253)555-0166", "19850703", "1200.00", "F"},
        {"1005", "Prairie Farm Equipment", "Salina", "KS", "(785)555-0120", "19890221", "12000.00", "T"},
        {"1006", "Desert Sun Pools", "Tucson", "AZ", "(520)555-0199", "19900118", "3000.00", "T"},
        {"1007", "Lakeside Boat Works", "Duluth", "MN", "(218)555-0133", "19861105", "4500.00", "T"},
        {"1008", "Øresund Værktøj ApS", "København", "DK", "+4533120175", "19870826", "0.00", "F"},
        {"1009", "Pioneer Building Co.", "Boise", "ID", "(208)555-0158", "19911002", "9000.00", "T"},
        {"1010", "Fábrica São João Ltda.", "Porto", "PT", "+351220104", "", "1500.00", "T"},
    };
    // Page 850 is passed to match the id above. With add's default of 437, which has no "Ø", the
    // name of customer 1008 would begin with "?".
    for (auto& r : rows)
        if (!add(r, *plat::codepage(850))) return false;
    return true;
}

bool parts(const std::string& dir) {
    if (!create(dir, "PARTS", {kit_field_def("PARTNO", 'C', 8), kit_field_def("DESCR", 'C', 30), kit_field_def("PRICE", 'N', 8, 2),
                               kit_field_def("WEIGHT", 'F', 8, 3), kit_field_def("ONHAND", 'N', 5), kit_field_def("REORDER", 'L', 1)}))
        return false;
    // REORDER is set by hand, not derived from ONHAND: GS-0500 has 40 in stock and is marked T,
    // TB-4400 has 18 and is marked F.
    const std::vector<std::vector<const char*>> rows = {
        {"BR-1020", "Bronze bushing 1/2 in.", "3.45", "0.085", "240", "F"},
        {"BR-1040", "Bronze bushing 1 in.", "6.90", "0.210", "85", "F"},
        {"CL-2200", "Stainless hose clamp 2 in.", "1.15", "0.030", "1200", "F"},
        {"GS-0500", "Neoprene gasket set", "12.50", "0.150", "40", "T"},
        {"HX-0375", "Hex bolt 3/8 x 2, box of 50", "8.75", "1.400", "64", "F"},
        {"MT-7700", "Electric motor 1/2 hp", "189.00", "11.300", "6", "T"},
        {"PV-1500", "PVC ball valve 1-1/2 in.", "14.20", "0.620", "33", "F"},
        {"PU-3000", "Submersible pump 3/4 hp", "329.95", "14.750", "3", "T"},
        {"RP-0125", "Nylon rope 1/8 in., 100 ft.", "9.99", "0.900", "52", "F"},
        {"SW-0010", "Toggle switch, weatherproof", "4.35", "0.060", "0", "T"},
        {"TB-4400", "Copper tube 1/2 in., 10 ft.", "22.80", "2.100", "18", "F"},
        {"WD-0090", "Welding rod 3/32, 1 lb.", "7.40", "0.454", "110", "F"},
    };
    for (auto& r : rows)
        if (!add(r)) return false;
    return true;
}

// Each order's CUSTNO and PARTNO occur in the other two tables, and the field types and widths are
// the same there. Nothing here checks this, so a changed customer or part number must be changed
// in these rows as well.
bool orders(const std::string& dir) {
    if (!create(dir, "ORDERS", {kit_field_def("ORDERNO", 'N', 6), kit_field_def("CUSTNO", 'N', 5), kit_field_def("PARTNO", 'C', 8),
                                kit_field_def("QTY", 'N', 4), kit_field_def("ORDERED", 'D', 8), kit_field_def("SHIPPED", 'D', 8),
                                kit_field_def("PAID", 'L', 1), kit_field_def("NOTES", 'M', 10)}))
        return false;
    // An empty SHIPPED marks an order not yet sent, as in 500105, 500111 and 500113. Line breaks
    // inside a memo are written as CR LF.
    const std::vector<std::vector<const char*>> rows = {
        {"500101", "1001", "BR-1020", "24", "19920106", "19920109", "T", "Ship by truck. Dock 3 closes at 4 pm."},
        {"500102", "1003", "RP-0125", "10", "19920108", "19920110", "T", ""},
        {"500103", "1005", "MT-7700", "2", "19920113", "19920121", "F",
         "Customer asked for the 230 V winding.\r\nConfirmed by phone with Mr. Hale on 1/14."},
        {"500104", "1002", "HX-0375", "6", "19920115", "19920116", "T", ""},
        {"500105", "1007", "GS-0500", "4", "19920120", "", "F", "Back-ordered: gasket sets due from supplier 2/3."},
        {"500106", "1006", "PV-1500", "12", "19920122", "19920124", "T", ""},
        {"500107", "1009", "TB-4400", "30", "19920127", "19920203", "F",
         "Partial shipment of 20 lengths on 2/3.\r\nRemaining 10 lengths to follow."},
        {"500108", "1001", "CL-2200", "150", "19920203", "19920204", "T", ""},
        {"500109", "1010", "PU-3000", "1", "19920205", "19920212", "T", "Install kit included at no charge."},
        {"500110", "1004", "WD-0090", "8", "19920210", "19920211", "F", "Account on hold: see credit file."},
        {"500111", "1005", "SW-0010", "20", "19920214", "", "F", ""},
        {"500112", "1003", "BR-1040", "16", "19920218", "19920220", "T", ""},
        {"500113", "1008", "MT-7700", "1", "19920224", "", "F", "Order cancelled by customer on 2/26; do not ship."},
        {"500114", "1002", "RP-0125", "5", "19920302", "19920303", "T", ""},
        {"500115", "1009", "PV-1500", "4", "19920304", "19920306", "T", "Rush order. Freight prepaid."},
    };
    // The rows are plain ASCII, which in_page copies byte for byte, so the default page is enough.
    for (auto& r : rows)
        if (!add(r)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    // The first failure skips the remaining tables; those already written stay in DIR. customers
    // comes first, and it leaves the kit set to 437 for the two after it.
    bool ok = customers(dir) && parts(dir) && orders(dir);
    // Runs on success and failure alike, before the result is reported.
    kit_close_all();
    if (!ok) {
        std::fprintf(stderr, "make_examples: failed (kit error %d)\n", kit_error());
        return 1;
    }
    return 0;
}
