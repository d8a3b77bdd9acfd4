/*
 * Maps amateur-radio call prefixes to their DXCC entity, and upper-case country names to a
 * continent. The text sits in two constant tables written for reading; sorted indexes over them
 * are built during compilation, and both lookup functions run a binary search on an index, then go
 * back to the table row it names. Static assertions check the rows and their counts, so an
 * inconsistent edit stops the build. Both lookups match the whole text exactly: shortening a call
 * to candidate prefixes, or a name to upper case, is up to the caller.
 */
#include "config_dxcc.h"

#include <algorithm>
#include <cstdint>

namespace zok {

namespace {

// Only the pointer and length are passed on, with no copy, so the characters must outlive the
// result. The table rows meet this because they are built from string literals, which last for the
// whole program.
constexpr QLatin1StringView l1(std::string_view s) { return QLatin1StringView(s.data(), qsizetype(s.size())); }
// The reverse of l1(), again without copying. The checks and sorts that run during compilation
// compare text through this view.
constexpr std::string_view sv(QLatin1StringView s) { return std::string_view(s.data(), std::size_t(s.size())); }

// Builds one row of the prefix table. All four parameters have the same type, so swapped arguments
// still compile; a code and continent in each other's place are caught later by prefissi_validi(),
// because "EU" is not three digits long.
constexpr PrefissoDxcc riga(std::string_view prefisso, std::string_view entita, std::string_view dxcc,
                            std::string_view continente) {
    // The inner braces fill the match member, the part of the row that cerca_prefisso_dxcc() hands
    // out by address.
    return {l1(prefisso), {l1(entita), l1(dxcc), l1(continente)}};
}

// Builds one row of the continent map. Swapped arguments compile here too, but paesi_validi() then
// rejects the row because a country name is not a continent code.
constexpr ContinentePaese paese(std::string_view nome, std::string_view continente) {
    return {l1(nome), l1(continente)};
}

// Row order has no effect on lookups, which go through INDICE_PREFISSI, so rows can stay grouped
// by continent. A general prefix and a longer one may both be present, as with HB for Switzerland
// and HB0 for Liechtenstein, but the same prefix may not appear twice. Codes are text, so leading
// zeros such as those in "001" are kept. Adding or removing a row also means updating the counts
// in the assertions below.
constexpr PrefissoDxcc RIGHE_PREFISSI[] = {
    // EU
    riga("IS0", "Sardinia", "225", "EU"),
    riga("IM0", "Sardinia", "225", "EU"),
    riga("I", "Italy", "248", "EU"),
    riga("F", "France", "227", "EU"),
    riga("EA6", "Balearic Is.", "021", "EU"),
    riga("EA", "Spain", "281", "EU"),
    riga("EH", "Spain", "281", "EU"),
    riga("CU", "Azores", "149", "EU"),
    riga("CT", "Portugal", "272", "EU"),
    riga("G", "England", "223", "EU"),
    riga("M", "England", "223", "EU"),
    riga("2", "England", "223", "EU"),
    riga("GM", "Scotland", "279", "EU"),
    riga("GW", "Wales", "294", "EU"),
    riga("GI", "Northern Ireland", "265", "EU"),
    riga("GD", "Isle of Man", "114", "EU"),
    riga("GJ", "Jersey", "122", "EU"),
    riga("GU", "Guernsey", "106", "EU"),
    riga("EI", "Ireland", "245", "EU"),
    riga("EJ", "Ireland", "245", "EU"),
    riga("ON", "Belgium", "209", "EU"),
    riga("OT", "Belgium", "209", "EU"),
    riga("PA", "Netherlands", "263", "EU"),
    riga("PI", "Netherlands", "263", "EU"),
    riga("LX", "Luxembourg", "254", "EU"),
    riga("HB0", "Liechtenstein", "251", "EU"),
    riga("HB", "Switzerland", "287", "EU"),
    riga("DA", "Fed. Rep. of Germany", "230", "EU"),
    riga("DL", "Fed. Rep. of Germany", "230", "EU"),
    riga("DK", "Fed. Rep. of Germany", "230", "EU"),
    riga("DJ", "Fed. Rep. of Germany", "230", "EU"),
    riga("DF", "Fed. Rep. of Germany", "230", "EU"),
    riga("DG", "Fed. Rep. of Germany", "230", "EU"),
    riga("DH", "Fed. Rep. of Germany", "230", "EU"),
    riga("DM", "Fed. Rep. of Germany", "230", "EU"),
    riga("DO", "Fed. Rep. of Germany", "230", "EU"),
    riga("DD", "Fed. Rep. of Germany", "230", "EU"),
    riga("DC", "Fed. Rep. of Germany", "230", "EU"),
    riga("DB", "Fed. Rep. of Germany", "230", "EU"),
    riga("DR", "Fed. Rep. of Germany", "230", "EU"),
    riga("OE", "Austria", "206", "EU"),
    riga("C3", "Andorra", "203", "EU"),
    riga("3A", "Monaco", "260", "EU"),
    riga("HV", "Vatican", "295", "EU"),
    riga("T7", "San Marino", "278", "EU"),
    riga("ZA", "Albania", "007", "EU"),
    riga("Z3", "Macedonia", "502", "EU"),
    riga("9A", "Croatia", "497", "EU"),
    riga("S5", "Slovenia", "499", "EU"),
    riga("E7", "Bosnia-Herzegovina", "501", "EU"),
    riga("YT", "Serbia", "296", "EU"),
    riga("YU", "Serbia", "296", "EU"),
    riga("4O", "Montenegro", "514", "EU"),
    riga("ZB2", "Gibraltar", "233", "EU"),
    riga("LA", "Norway", "266", "EU"),
    riga("JW", "Svalbard", "259", "EU"),
    riga("JX", "Jan Mayen", "118", "EU"),
    riga("SM", "Sweden", "284", "EU"),
    riga("SA", "Sweden", "284", "EU"),
    riga("OZ", "Denmark", "221", "EU"),
    riga("OY", "Faroe Is.", "222", "EU"),
    riga("OH", "Finland", "224", "EU"),
    riga("OH0", "Aland Is.", "005", "EU"),
    riga("OJ0", "Market Reef", "167", "EU"),
    riga("TF", "Iceland", "242", "EU"),
    riga("SP", "Poland", "269", "EU"),
    riga("SN", "Poland", "269", "EU"),
    riga("OK", "Czech Republic", "503", "EU"),
    riga("OM", "Slovak Republic", "504", "EU"),
    riga("HA", "Hungary", "239", "EU"),
    riga("HG", "Hungary", "239", "EU"),
    riga("YO", "Romania", "275", "EU"),
    riga("LZ", "Bulgaria", "212", "EU"),
    riga("ER", "Moldova", "179", "EU"),
    riga("ES", "Estonia", "052", "EU"),
    riga("YL", "Latvia", "145", "EU"),
    riga("LY", "Lithuania", "146", "EU"),
    riga("EW", "Belarus", "027", "EU"),
    riga("EU", "Belarus", "027", "EU"),
    riga("UR", "Ukraine", "288", "EU"),
    riga("UT", "Ukraine", "288", "EU"),
    riga("UX", "Ukraine", "288", "EU"),
    riga("UY", "Ukraine", "288", "EU"),
    riga("US", "Ukraine", "288", "EU"),
    riga("UZ", "Ukraine", "288", "EU"),
    riga("EM", "Ukraine", "288", "EU"),
    riga("EN", "Ukraine", "288", "EU"),
    riga("EO", "Ukraine", "288", "EU"),
    riga("UA2", "Kaliningrad", "126", "EU"),
    riga("UA", "European Russia", "054", "EU"),
    riga("RA", "European Russia", "054", "EU"),
    riga("R1", "European Russia", "054", "EU"),
    riga("R2", "European Russia", "054", "EU"),
    riga("R3", "European Russia", "054", "EU"),
    riga("R4", "European Russia", "054", "EU"),
    riga("R6", "European Russia", "054", "EU"),
    riga("TA", "Turkey", "390", "EU"),
    // AS
    riga("UA8", "Asiatic Russia", "015", "AS"),
    riga("UA9", "Asiatic Russia", "015", "AS"),
    riga("UA0", "Asiatic Russia", "015", "AS"),
    riga("RA9", "Asiatic Russia", "015", "AS"),
    riga("RA0", "Asiatic Russia", "015", "AS"),
    riga("R9", "Asiatic Russia", "015", "AS"),
    riga("R0", "Asiatic Russia", "015", "AS"),
    riga("4J", "Azerbaijan", "018", "AS"),
    riga("4K", "Azerbaijan", "018", "AS"),
    riga("4L", "Georgia", "075", "AS"),
    riga("4L0", "Georgia", "075", "AS"),
    riga("EK", "Armenia", "014", "AS"),
    riga("EX", "Kyrgyzstan", "135", "AS"),
    riga("EY", "Tajikistan", "262", "AS"),
    riga("EZ", "Turkmenistan", "280", "AS"),
    riga("UJ", "Uzbekistan", "292", "AS"),
    riga("UN", "Kazakhstan", "130", "AS"),
    riga("JA", "Japan", "339", "AS"),
    riga("JE", "Japan", "339", "AS"),
    riga("JF", "Japan", "339", "AS"),
    riga("JH", "Japan", "339", "AS"),
    riga("JR", "Japan", "339", "AS"),
    riga("JS", "Japan", "339", "AS"),
    riga("7J", "Japan", "339", "AS"),
    riga("7K", "Japan", "339", "AS"),
    riga("7N", "Japan", "339", "AS"),
    riga("HL", "Republic of Korea", "137", "AS"),
    riga("DS", "Republic of Korea", "137", "AS"),
    riga("BV", "Taiwan", "386", "AS"),
    riga("B", "China", "318", "AS"),
    riga("VR", "Hong Kong", "321", "AS"),
    riga("XX9", "Macao", "152", "AS"),
    riga("VU", "India", "324", "AS"),
    riga("VU4", "Andaman & Nicobar Is.", "011", "AS"),
    riga("VU7", "Lakshadweep Is.", "142", "AS"),
    riga("AP", "Pakistan", "372", "AS"),
    riga("S2", "Bangladesh", "305", "AS"),
    riga("4S", "Sri Lanka", "315", "AS"),
    riga("9N", "Nepal", "369", "AS"),
    riga("A5", "Bhutan", "306", "AS"),
    riga("HS", "Thailand", "387", "AS"),
    riga("E2", "Thailand", "387", "AS"),
    riga("XU", "Cambodia", "312", "AS"),
    riga("XW", "Laos", "143", "AS"),
    riga("XY", "Myanmar", "309", "AS"),
    riga("XZ", "Myanmar", "309", "AS"),
    riga("3W", "Viet Nam", "293", "AS"),
    riga("XV", "Viet Nam", "293", "AS"),
    riga("9M2", "West Malaysia", "299", "AS"),
    riga("9M4", "West Malaysia", "299", "AS"),
    riga("9M", "West Malaysia", "299", "AS"),
    riga("9V", "Singapore", "381", "AS"),
    riga("4X", "Israel", "336", "AS"),
    riga("4Z", "Israel", "336", "AS"),
    riga("JY", "Jordan", "342", "AS"),
    riga("OD", "Lebanon", "354", "AS"),
    riga("YK", "Syria", "384", "AS"),
    riga("YI", "Iraq", "333", "AS"),
    riga("EP", "Iran", "330", "AS"),
    riga("EQ", "Iran", "330", "AS"),
    riga("HZ", "Saudi Arabia", "378", "AS"),
    riga("7Z", "Saudi Arabia", "378", "AS"),
    riga("A4", "Oman", "370", "AS"),
    riga("A6", "United Arab Emirates", "391", "AS"),
    riga("A7", "Qatar", "376", "AS"),
    riga("A9", "Bahrain", "304", "AS"),
    riga("9K", "Kuwait", "348", "AS"),
    riga("7O", "Yemen", "492", "AS"),
    // AF
    riga("FH", "Mayotte", "169", "AF"),
    riga("FR", "Reunion I.", "453", "AF"),
    riga("EA8", "Canary Is.", "029", "AF"),
    riga("EA9", "Ceuta & Melilla", "032", "AF"),
    riga("CT3", "Madeira Is.", "256", "AF"),
    riga("SU", "Egypt", "478", "AF"),
    riga("5A", "Libya", "436", "AF"),
    riga("CN", "Morocco", "446", "AF"),
    riga("7T", "Algeria", "400", "AF"),
    riga("7X", "Algeria", "400", "AF"),
    riga("ST", "Sudan", "466", "AF"),
    riga("ET", "Ethiopia", "053", "AF"),
    riga("E3", "Eritrea", "051", "AF"),
    riga("T5", "Somalia", "232", "AF"),
    riga("5X", "Uganda", "286", "AF"),
    riga("5Z", "Kenya", "430", "AF"),
    riga("5Y", "Kenya", "430", "AF"),
    riga("5H", "Tanzania", "470", "AF"),
    riga("5I", "Tanzania", "470", "AF"),
    riga("9X", "Rwanda", "454", "AF"),
    riga("9U", "Burundi", "404", "AF"),
    riga("9Q", "Dem. Rep. of the Congo", "414", "AF"),
    riga("9T", "Dem. Rep. of the Congo", "414", "AF"),
    riga("TN", "Congo", "412", "AF"),
    riga("TJ", "Cameroon", "406", "AF"),
    riga("TR", "Gabon", "420", "AF"),
    riga("TT", "Chad", "410", "AF"),
    riga("TL", "Central Africa", "408", "AF"),
    riga("D2", "Angola", "401", "AF"),
    riga("D3", "Angola", "401", "AF"),
    riga("Z2", "Zimbabwe", "452", "AF"),
    riga("7Q", "Malawi", "440", "AF"),
    riga("9I", "Zambia", "482", "AF"),
    riga("9J", "Zambia", "482", "AF"),
    riga("V5", "Namibia", "464", "AF"),
    riga("A2", "Botswana", "402", "AF"),
    riga("7P", "Lesotho", "432", "AF"),
    riga("3DA", "Swaziland", "468", "AF"),
    riga("ZS", "South Africa", "462", "AF"),
    riga("ZR", "South Africa", "462", "AF"),
    riga("ZU", "South Africa", "462", "AF"),
    riga("C9", "Mozambique", "181", "AF"),
    riga("C8", "Mozambique", "181", "AF"),
    riga("5R", "Madagascar", "438", "AF"),
    riga("S7", "Seychelles", "379", "AF"),
    riga("3B8", "Mauritius", "165", "AF"),
    riga("3B9", "Rodriguez I.", "207", "AF"),
    riga("D4", "Cape Verde", "409", "AF"),
    riga("D6", "Comoros", "411", "AF"),
    riga("S9", "Sao Tome & Principe", "219", "AF"),
    riga("3C", "Equatorial Guinea", "049", "AF"),
    riga("TU", "Cote d'Ivoire", "428", "AF"),
    riga("9G", "Ghana", "424", "AF"),
    riga("5N", "Nigeria", "450", "AF"),
    riga("5T", "Mauritania", "444", "AF"),
    riga("5U", "Niger", "187", "AF"),
    riga("5V", "Togo", "483", "AF"),
    riga("TY", "Benin", "416", "AF"),
    riga("TZ", "Mali", "442", "AF"),
    riga("XT", "Burkina Faso", "480", "AF"),
    riga("9L", "Sierra Leone", "458", "AF"),
    riga("EL", "Liberia", "434", "AF"),
    riga("C5", "The Gambia", "422", "AF"),
    riga("J5", "Guinea-Bissau", "109", "AF"),
    riga("3X", "Guinea", "107", "AF"),
    riga("6W", "Senegal", "456", "AF"),
    riga("6V", "Senegal", "456", "AF"),
    riga("S0", "Western Sahara", "302", "AF"),
    // NA
    riga("FG", "Guadeloupe", "079", "NA"),
    riga("FM", "Martinique", "084", "NA"),
    riga("FP", "St. Pierre & Miquelon", "277", "NA"),
    riga("FS", "Saint Martin", "213", "NA"),
    riga("FJ", "Saint Barthelemy", "516", "NA"),
    riga("OX", "Greenland", "237", "NA"),
    riga("C6", "Bahamas", "060", "NA"),
    riga("ZF", "Cayman Is.", "069", "NA"),
    riga("VP9", "Bermuda", "064", "NA"),
    riga("8P", "Barbados", "062", "NA"),
    riga("6Y", "Jamaica", "082", "NA"),
    riga("CM", "Cuba", "070", "NA"),
    riga("CO", "Cuba", "070", "NA"),
    riga("HI", "Dominican Republic", "072", "NA"),
    riga("HH", "Haiti", "078", "NA"),
    riga("TG", "Guatemala", "076", "NA"),
    riga("TI", "Costa Rica", "308", "NA"),
    riga("HR", "Honduras", "080", "NA"),
    riga("YN", "Nicaragua", "086", "NA"),
    riga("YS", "El Salvador", "074", "NA"),
    riga("HP", "Panama", "088", "NA"),
    riga("HO", "Panama", "088", "NA"),
    riga("V2", "Antigua & Barbuda", "094", "NA"),
    riga("V3", "Belize", "066", "NA"),
    riga("V4", "St. Kitts & Nevis", "249", "NA"),
    riga("J3", "Grenada", "077", "NA"),
    riga("J6", "St. Lucia", "097", "NA"),
    riga("J7", "Dominica", "095", "NA"),
    riga("J8", "St. Vincent", "098", "NA"),
    riga("PJ5", "St. Maarten, Saba, St. Eustatius", "255", "NA"),
    riga("PJ6", "St. Maarten, Saba, St. Eustatius", "255", "NA"),
    riga("PJ7", "St. Maarten, Saba, St. Eustatius", "255", "NA"),
    riga("VP2V", "British Virgin Is.", "065", "NA"),
    riga("VP5", "Turks & Caicos Is.", "089", "NA"),
    riga("KH", "United States of America", "291", "NA"),
    riga("K", "United States of America", "291", "NA"),
    riga("W", "United States of America", "291", "NA"),
    riga("N", "United States of America", "291", "NA"),
    riga("AA", "United States of America", "291", "NA"),
    riga("AB", "United States of America", "291", "NA"),
    riga("AC", "United States of America", "291", "NA"),
    riga("AD", "United States of America", "291", "NA"),
    riga("AE", "United States of America", "291", "NA"),
    riga("AF", "United States of America", "291", "NA"),
    riga("AG", "United States of America", "291", "NA"),
    riga("AI", "United States of America", "291", "NA"),
    riga("AJ", "United States of America", "291", "NA"),
    riga("AK", "United States of America", "291", "NA"),
    riga("KL", "Alaska", "006", "NA"),
    riga("AL", "Alaska", "006", "NA"),
    riga("NL", "Alaska", "006", "NA"),
    riga("WL", "Alaska", "006", "NA"),
    riga("KP2", "Virgin Is.", "285", "NA"),
    riga("KP3", "Puerto Rico", "202", "NA"),
    riga("KP4", "Puerto Rico", "202", "NA"),
    riga("NP", "Puerto Rico", "202", "NA"),
    riga("WP", "Puerto Rico", "202", "NA"),
    riga("KP1", "Navassa I.", "182", "NA"),
    riga("KG4", "Guantanamo Bay", "105", "NA"),
    riga("VE", "Canada", "001", "NA"),
    riga("VA", "Canada", "001", "NA"),
    riga("VO", "Canada", "001", "NA"),
    riga("VY", "Canada", "001", "NA"),
    riga("VY0", "Canada", "001", "NA"),
    riga("CF", "Canada", "001", "NA"),
    riga("CG", "Canada", "001", "NA"),
    riga("CY0", "Sable I.", "211", "NA"),
    riga("CY9", "St. Paul I.", "252", "NA"),
    riga("XA", "Mexico", "050", "NA"),
    riga("XB", "Mexico", "050", "NA"),
    riga("XC", "Mexico", "050", "NA"),
    riga("XE", "Mexico", "050", "NA"),
    riga("XF", "Mexico", "050", "NA"),
    riga("4A", "Mexico", "050", "NA"),
    riga("6D", "Mexico", "050", "NA"),
    // SA
    riga("FY", "French Guiana", "063", "SA"),
    riga("9Y", "Trinidad & Tobago", "090", "SA"),
    riga("9Z", "Trinidad & Tobago", "090", "SA"),
    riga("P4", "Aruba", "091", "SA"),
    riga("PJ2", "Bonaire, Curacao", "085", "SA"),
    riga("PJ4", "Bonaire, Curacao", "085", "SA"),
    riga("PY", "Brazil", "108", "SA"),
    riga("PP", "Brazil", "108", "SA"),
    riga("PQ", "Brazil", "108", "SA"),
    riga("PR", "Brazil", "108", "SA"),
    riga("PS", "Brazil", "108", "SA"),
    riga("PT", "Brazil", "108", "SA"),
    riga("PU", "Brazil", "108", "SA"),
    riga("PV", "Brazil", "108", "SA"),
    riga("PW", "Brazil", "108", "SA"),
    riga("ZV", "Brazil", "108", "SA"),
    riga("ZW", "Brazil", "108", "SA"),
    riga("ZX", "Brazil", "108", "SA"),
    riga("ZY", "Brazil", "108", "SA"),
    riga("ZZ", "Brazil", "108", "SA"),
    riga("LU", "Argentina", "100", "SA"),
    riga("LW", "Argentina", "100", "SA"),
    riga("LO", "Argentina", "100", "SA"),
    riga("AY", "Argentina", "100", "SA"),
    riga("AZ", "Argentina", "100", "SA"),
    riga("CE", "Chile", "112", "SA"),
    riga("CA", "Chile", "112", "SA"),
    riga("CB", "Chile", "112", "SA"),
    riga("CD", "Chile", "112", "SA"),
    riga("CE0", "Easter I.", "047", "SA"),
    riga("HC", "Ecuador", "120", "SA"),
    riga("HD", "Ecuador", "120", "SA"),
    riga("HC8", "Galapagos Is.", "071", "SA"),
    riga("OA", "Peru", "136", "SA"),
    riga("OB", "Peru", "136", "SA"),
    riga("OC", "Peru", "136", "SA"),
    riga("HJ", "Colombia", "116", "SA"),
    riga("HK", "Colombia", "116", "SA"),
    riga("5J", "Colombia", "116", "SA"),
    riga("5K", "Colombia", "116", "SA"),
    riga("YV", "Venezuela", "148", "SA"),
    riga("YW", "Venezuela", "148", "SA"),
    riga("YX", "Venezuela", "148", "SA"),
    riga("YY", "Venezuela", "148", "SA"),
    riga("4M", "Venezuela", "148", "SA"),
    riga("CP", "Bolivia", "104", "SA"),
    riga("ZP", "Paraguay", "132", "SA"),
    riga("CX", "Uruguay", "144", "SA"),
    riga("CV", "Uruguay", "144", "SA"),
    riga("8R", "Guyana", "129", "SA"),
    riga("PZ", "Suriname", "140", "SA"),
    // OC
    riga("FO", "French Polynesia", "175", "OC"),
    riga("FK", "New Caledonia", "162", "OC"),
    riga("FW", "Wallis & Futuna Is.", "298", "OC"),
    riga("JD1", "Minami Torishima", "177", "OC"),
    riga("DU", "Philippines", "375", "OC"),
    riga("DV", "Philippines", "375", "OC"),
    riga("9M6", "East Malaysia", "046", "OC"),
    riga("9M8", "East Malaysia", "046", "OC"),
    riga("V8", "Brunei Darussalam", "345", "OC"),
    riga("YB", "Indonesia", "327", "OC"),
    riga("YC", "Indonesia", "327", "OC"),
    riga("YD", "Indonesia", "327", "OC"),
    riga("YE", "Indonesia", "327", "OC"),
    riga("YF", "Indonesia", "327", "OC"),
    riga("YG", "Indonesia", "327", "OC"),
    riga("YH", "Indonesia", "327", "OC"),
    riga("VK", "Australia", "150", "OC"),
    riga("VK9C", "Cocos (Keeling) Is.", "038", "OC"),
    riga("VK9X", "Christmas I.", "035", "OC"),
    riga("VK9N", "Norfolk I.", "189", "OC"),
    riga("VK0", "Macquarie I.", "153", "OC"),
    riga("ZL", "New Zealand", "170", "OC"),
    riga("ZM", "New Zealand", "170", "OC"),
    riga("ZL7", "Chatham Is.", "034", "OC"),
    riga("KH6", "Hawaii", "110", "OC"),
    riga("KH7", "Hawaii", "110", "OC"),
    riga("AH6", "Hawaii", "110", "OC"),
    riga("WH6", "Hawaii", "110", "OC"),
    riga("NH6", "Hawaii", "110", "OC"),
    riga("KH0", "Mariana Is.", "166", "OC"),
    riga("KH2", "Guam", "103", "OC"),
    riga("AH2", "Guam", "103", "OC"),
    riga("KH8", "American Samoa", "009", "OC"),
    riga("3D2", "Fiji", "176", "OC"),
    riga("T3", "West Kiribati", "301", "OC"),
    riga("5W", "Samoa", "190", "OC"),
    riga("A3", "Tonga", "160", "OC"),
    riga("YJ", "Vanuatu", "158", "OC"),
    riga("H4", "Solomon Is.", "185", "OC"),
    riga("P2", "Papua New Guinea", "163", "OC"),
    riga("C2", "Nauru", "157", "OC"),
    riga("T2", "Tuvalu", "282", "OC"),
    riga("T30", "West Kiribati (Gilbert Is.)", "301", "OC"),
    riga("ZK2", "Niue", "188", "OC"),
    riga("ZK3", "Tokelau Is.", "270", "OC"),
    riga("E5", "South Cook Is.", "234", "OC"),
};

// Names are upper case because the lookup is case-sensitive. Some countries have more than one
// accepted spelling, for example GERMANY and FED. REP. OF GERMANY, each with its own row.
// Spellings can differ from the prefix table beyond case: "Balearic Is." there is BALEARIC ISLANDS
// here, so an entity name from a prefix match is not in general a key of this map.
constexpr ContinentePaese RIGHE_CONTINENTI[] = {
    // EU
    paese("ALAND ISLANDS", "EU"),
    paese("ALBANIA", "EU"),
    paese("ANDORRA", "EU"),
    paese("AUSTRIA", "EU"),
    paese("BALEARIC ISLANDS", "EU"),
    paese("BELARUS", "EU"),
    paese("BELGIUM", "EU"),
    paese("BOSNIA-HERZEGOVINA", "EU"),
    paese("BULGARIA", "EU"),
    paese("CORSICA", "EU"),
    paese("CRETE", "EU"),
    paese("CROATIA", "EU"),
    paese("CYPRUS", "EU"),
    paese("CZECH REPUBLIC", "EU"),
    paese("DENMARK", "EU"),
    paese("DODECANESE", "EU"),
    paese("ENGLAND", "EU"),
    paese("ESTONIA", "EU"),
    paese("UNITED KINGDOM", "EU"),
    paese("EUROPEAN RUSSIA", "EU"),
    paese("FAROE ISLANDS", "EU"),
    paese("FED. REP. OF GERMANY", "EU"),
    paese("FINLAND", "EU"),
    paese("FRANCE", "EU"),
    paese("FRANZ JOSEF LAND", "EU"),
    paese("GERMANY", "EU"),
    paese("GIBRALTAR", "EU"),
    paese("GREECE", "EU"),
    paese("GUERNSEY", "EU"),
    paese("HUNGARY", "EU"),
    paese("ICELAND", "EU"),
    paese("IRELAND", "EU"),
    paese("ISLE OF MAN", "EU"),
    paese("ITALY", "EU"),
    paese("JERSEY", "EU"),
    paese("KALININGRAD", "EU"),
    paese("KOSOVO", "EU"),
    paese("LATVIA", "EU"),
    paese("LIECHTENSTEIN", "EU"),
    paese("LITHUANIA", "EU"),
    paese("LUXEMBOURG", "EU"),
    paese("MACEDONIA", "EU"),
    paese("MALTA", "EU"),
    paese("MARKET REEF", "EU"),
    paese("MOLDOVA", "EU"),
    paese("MONACO", "EU"),
    paese("MONTENEGRO", "EU"),
    paese("MOUNT ATHOS", "EU"),
    paese("NETHERLANDS", "EU"),
    paese("NORTHERN IRELAND", "EU"),
    paese("NORWAY", "EU"),
    paese("POLAND", "EU"),
    paese("PORTUGAL", "EU"),
    paese("ROMANIA", "EU"),
    paese("SAN MARINO", "EU"),
    paese("SARDINIA", "EU"),
    paese("SCOTLAND", "EU"),
    paese("SERBIA", "EU"),
    paese("SLOVAK REPUBLIC", "EU"),
    paese("SLOVENIA", "EU"),
    paese("SOVEREIGN MILITARY ORDER OF MALTA", "EU"),
    paese("SPAIN", "EU"),
    paese("SVALBARD", "EU"),
    paese("SWEDEN", "EU"),
    paese("SWITZERLAND", "EU"),
    paese("UKRAINE", "EU"),
    paese("VATICAN", "EU"),
    paese("WALES", "EU"),
    // NA
    paese("ALASKA", "NA"),
    paese("ANGUILLA", "NA"),
    paese("ANTIGUA & BARBUDA", "NA"),
    paese("ARUBA", "NA"),
    paese("AVES ISLAND", "NA"),
    paese("BAHAMAS", "NA"),
    paese("BARBADOS", "NA"),
    paese("BELIZE", "NA"),
    paese("BERMUDA", "NA"),
    paese("BONAIRE", "NA"),
    paese("BRITISH VIRGIN ISLANDS", "NA"),
    paese("CANADA", "NA"),
    paese("CAYMAN ISLANDS", "NA"),
    paese("CLIPPERTON ISLAND", "NA"),
    paese("COSTA RICA", "NA"),
    paese("CUBA", "NA"),
    paese("CURACAO", "NA"),
    paese("DESECHEO ISLAND", "NA"),
    paese("DOMINICA", "NA"),
    paese("DOMINICAN REPUBLIC", "NA"),
    paese("EL SALVADOR", "NA"),
    paese("GREENLAND", "NA"),
    paese("GRENADA", "NA"),
    paese("GUADELOUPE", "NA"),
    paese("GUANTANAMO BAY", "NA"),
    paese("GUATEMALA", "NA"),
    paese("HAITI", "NA"),
    paese("HONDURAS", "NA"),
    paese("JAMAICA", "NA"),
    paese("MARTINIQUE", "NA"),
    paese("MEXICO", "NA"),
    paese("MONTSERRAT", "NA"),
    paese("NAVASSA ISLAND", "NA"),
    paese("NICARAGUA", "NA"),
    paese("PANAMA", "NA"),
    paese("PUERTO RICO", "NA"),
    paese("REVILLAGIGEDO", "NA"),
    paese("SABA & ST. EUSTATIUS", "NA"),
    paese("SAINT BARTHELEMY", "NA"),
    paese("SAN ANDRES & PROVIDENCIA", "NA"),
    paese("SINT MAARTEN", "NA"),
    paese("ST. KITTS & NEVIS", "NA"),
    paese("ST. LUCIA", "NA"),
    paese("ST. PIERRE & MIQUELON", "NA"),
    paese("ST. VINCENT", "NA"),
    paese("TRINIDAD & TOBAGO", "NA"),
    paese("TURKS & CAICOS ISLANDS", "NA"),
    paese("UNITED STATES OF AMERICA", "NA"),
    paese("UNITED STATES", "NA"),
    paese("US VIRGIN ISLANDS", "NA"),
    // SA
    paese("ARGENTINA", "SA"),
    paese("BOLIVIA", "SA"),
    paese("BRAZIL", "SA"),
    paese("CHILE", "SA"),
    paese("COLOMBIA", "SA"),
    paese("EASTER ISLAND", "SA"),
    paese("ECUADOR", "SA"),
    paese("FALKLAND ISLANDS", "SA"),
    paese("FRENCH GUIANA", "SA"),
    paese("GALAPAGOS ISLANDS", "SA"),
    paese("GUYANA", "SA"),
    paese("JUAN FERNANDEZ ISLANDS", "SA"),
    paese("PARAGUAY", "SA"),
    paese("PERU", "SA"),
    paese("SAN FELIX ISLAND", "SA"),
    paese("SOUTH GEORGIA ISLAND", "SA"),
    paese("SOUTH ORKNEY ISLANDS", "SA"),
    paese("SOUTH SANDWICH ISLANDS", "SA"),
    paese("SOUTH SHETLAND ISLANDS", "SA"),
    paese("SURINAME", "SA"),
    paese("TRINDADE & MARTIM VAZ ISLANDS", "SA"),
    paese("URUGUAY", "SA"),
    paese("VENEZUELA", "SA"),
    // AS
    paese("AFGHANISTAN", "AS"),
    paese("ARMENIA", "AS"),
    paese("ASIATIC RUSSIA", "AS"),
    paese("AZERBAIJAN", "AS"),
    paese("BAHRAIN", "AS"),
    paese("BANGLADESH", "AS"),
    paese("BHUTAN", "AS"),
    paese("BRUNEI DARUSSALAM", "AS"),
    paese("CAMBODIA", "AS"),
    paese("CHINA", "AS"),
    paese("GEORGIA", "AS"),
    paese("HONG KONG", "AS"),
    paese("INDIA", "AS"),
    paese("IRAN", "AS"),
    paese("IRAQ", "AS"),
    paese("ISRAEL", "AS"),
    paese("JAPAN", "AS"),
    paese("JORDAN", "AS"),
    paese("KAZAKHSTAN", "AS"),
    paese("KUWAIT", "AS"),
    paese("KYRGYZSTAN", "AS"),
    paese("LAOS", "AS"),
    paese("LEBANON", "AS"),
    paese("MACAO", "AS"),
    paese("MALDIVES", "AS"),
    paese("MONGOLIA", "AS"),
    paese("MYANMAR", "AS"),
    paese("NEPAL", "AS"),
    paese("NORTH KOREA", "AS"),
    paese("OMAN", "AS"),
    paese("PAKISTAN", "AS"),
    paese("PALESTINE", "AS"),
    paese("PHILIPPINES", "AS"),
    paese("QATAR", "AS"),
    paese("REPUBLIC OF KOREA", "AS"),
    paese("SAUDI ARABIA", "AS"),
    paese("SINGAPORE", "AS"),
    paese("SPRATLY ISLANDS", "AS"),
    paese("SRI LANKA", "AS"),
    paese("SYRIA", "AS"),
    paese("TAIWAN", "AS"),
    paese("TAJIKISTAN", "AS"),
    paese("TEMOTU PROVINCE", "AS"),
    paese("THAILAND", "AS"),
    paese("TURKEY", "AS"),
    paese("TURKMENISTAN", "AS"),
    paese("UNITED ARAB EMIRATES", "AS"),
    paese("UZBEKISTAN", "AS"),
    paese("VIETNAM", "AS"),
    paese("WEST KIRIBATI", "AS"),
    paese("WEST MALAYSIA", "AS"),
    paese("YEMEN", "AS"),
    // AF
    paese("AGALEGA & ST. BRANDON ISLANDS", "AF"),
    paese("ALGERIA", "AF"),
    paese("ANGOLA", "AF"),
    paese("ANNOBON", "AF"),
    paese("ASCENSION ISLAND", "AF"),
    paese("BENIN", "AF"),
    paese("BOTSWANA", "AF"),
    paese("BOUVET", "AF"),
    paese("BURKINA FASO", "AF"),
    paese("BURUNDI", "AF"),
    paese("CAMEROON", "AF"),
    paese("CANARY ISLANDS", "AF"),
    paese("CAPE VERDE", "AF"),
    paese("CENTRAL AFRICA", "AF"),
    paese("CEUTA & MELILLA", "AF"),
    paese("CHAD", "AF"),
    paese("COMOROS", "AF"),
    paese("CONGO", "AF"),
    paese("CROZET ISLAND", "AF"),
    paese("DEMOCRATIC REPUBLIC OF THE CONGO", "AF"),
    paese("DJIBOUTI", "AF"),
    paese("EGYPT", "AF"),
    paese("EQUATORIAL GUINEA", "AF"),
    paese("ERITREA", "AF"),
    paese("ETHIOPIA", "AF"),
    paese("GABON", "AF"),
    paese("GAMBIA", "AF"),
    paese("GHANA", "AF"),
    paese("GLORIOSO ISLANDS", "AF"),
    paese("GUINEA", "AF"),
    paese("GUINEA-BISSAU", "AF"),
    paese("IVORY COAST", "AF"),
    paese("JUAN DE NOVA, EUROPA", "AF"),
    paese("KENYA", "AF"),
    paese("KERGUELEN ISLANDS", "AF"),
    paese("LESOTHO", "AF"),
    paese("LIBERIA", "AF"),
    paese("LIBYA", "AF"),
    paese("MADAGASCAR", "AF"),
    paese("MADEIRA ISLANDS", "AF"),
    paese("MALAWI", "AF"),
    paese("MALI", "AF"),
    paese("MAURITANIA", "AF"),
    paese("MAURITIUS", "AF"),
    paese("MAYOTTE", "AF"),
    paese("MOROCCO", "AF"),
    paese("MOZAMBIQUE", "AF"),
    paese("NAMIBIA", "AF"),
    paese("NIGER", "AF"),
    paese("NIGERIA", "AF"),
    paese("PRINCE EDWARD & MARION ISLANDS", "AF"),
    paese("REUNION ISLAND", "AF"),
    paese("RWANDA", "AF"),
    paese("SAO TOME & PRINCIPE", "AF"),
    paese("SENEGAL", "AF"),
    paese("SEYCHELLES", "AF"),
    paese("SIERRA LEONE", "AF"),
    paese("SOMALIA", "AF"),
    paese("SOUTH AFRICA", "AF"),
    paese("SOUTH SUDAN", "AF"),
    paese("ST. HELENA", "AF"),
    paese("SUDAN", "AF"),
    paese("SWAZILAND", "AF"),
    paese("TANZANIA", "AF"),
    paese("TOGO", "AF"),
    paese("TRISTAN DA CUNHA & GOUGH ISLAND", "AF"),
    paese("TROMELIN ISLAND", "AF"),
    paese("TUNISIA", "AF"),
    paese("UGANDA", "AF"),
    paese("WESTERN SAHARA", "AF"),
    paese("ZAMBIA", "AF"),
    paese("ZIMBABWE", "AF"),
    // OC
    paese("AMERICAN SAMOA", "OC"),
    paese("AUSTRALIA", "OC"),
    paese("BAKER & HOWLAND ISLANDS", "OC"),
    paese("BANABA ISLAND", "OC"),
    paese("CHESTERFIELD ISLANDS", "OC"),
    paese("CHRISTMAS ISLAND", "OC"),
    paese("COCOS (KEELING) ISLANDS", "OC"),
    paese("CONWAY REEF", "OC"),
    paese("COOK ISLANDS", "OC"),
    paese("EAST MALAYSIA", "OC"),
    paese("FIJI", "OC"),
    paese("FRENCH POLYNESIA", "OC"),
    paese("GUAM", "OC"),
    paese("HAWAII", "OC"),
    paese("INDONESIA", "OC"),
    paese("JOHNSTON ISLAND", "OC"),
    paese("KIRIBATI", "OC"),
    paese("MARIANA ISLANDS", "OC"),
    paese("MARSHALL ISLANDS", "OC"),
    paese("MICRONESIA", "OC"),
    paese("MIDWAY ISLAND", "OC"),
    paese("MINAMI TORISHIMA", "OC"),
    paese("NAURU", "OC"),
    paese("NEW CALEDONIA", "OC"),
    paese("NEW ZEALAND", "OC"),
    paese("NIUE", "OC"),
    paese("NORFOLK ISLAND", "OC"),
    paese("NORTH COOK ISLANDS", "OC"),
    paese("OGASAWARA", "OC"),
    paese("PALAU", "OC"),
    paese("PALMYRA & JARVIS ISLANDS", "OC"),
    paese("PAPUA NEW GUINEA", "OC"),
    paese("PITCAIRN ISLAND", "OC"),
    paese("ROTUMA ISLAND", "OC"),
    paese("SOLOMON ISLANDS", "OC"),
    paese("SOUTH COOK ISLANDS", "OC"),
    paese("TIMOR-LESTE", "OC"),
    paese("TOKELAU ISLANDS", "OC"),
    paese("TONGA", "OC"),
    paese("TUVALU", "OC"),
    paese("VANUATU", "OC"),
    paese("WAKE ISLAND", "OC"),
    paese("WALLIS & FUTUNA ISLANDS", "OC"),
    // AN
    paese("ANTARCTICA", "AN"),
    paese("PETER 1 ISLAND", "AN"),
};

// Taken from the array itself, so the index size and the loops follow the table when rows change.
constexpr std::size_t N_PREFISSI = std::size(RIGHE_PREFISSI);
// Sizes INDICE_PAESI and bounds the loops over the map in the same way.
constexpr std::size_t N_PAESI = std::size(RIGHE_CONTINENTI);

// The continents a prefix row may carry. AN is left out because only the country map uses it;
// paesi_validi() accepts it separately.
constexpr bool e_continente(std::string_view c) {
    return c == "EU" || c == "AS" || c == "AF" || c == "NA" || c == "SA" || c == "OC";
}

// Tests plain ASCII ranges and not the locale-dependent library functions, which also lets it run
// during compilation. Lower-case letters, spaces and the slash are refused.
constexpr bool e_alnum_maiuscolo(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A prefix of up to four ASCII characters packed into one integer, first
// character in the high byte and zeros after the last, so that the integers
// sort like the texts.
constexpr std::uint32_t impacca(std::string_view p) {
    // For example "I" becomes 0x49000000, "IM0" becomes 0x494D3000 and "IS0" becomes 0x49533000,
    // so a short prefix sorts just before the longer ones that begin with it.
    std::uint32_t k = 0;
    // Four rounds run whatever the length, so that a short text is still shifted up to the high
    // bytes. Characters after the fourth are ignored, so callers must limit the length first. The
    // cast through unsigned char matters where char is signed: a byte above 0x7F would otherwise
    // extend its sign and overwrite the characters already packed.
    for (std::size_t i = 0; i < 4; ++i)
        k = (k << 8) | (i < p.size() ? std::uint32_t(static_cast<unsigned char>(p[i])) : 0u);
    // Different texts of one to four non-zero bytes give different integers, so comparing keys is
    // as good as comparing the prefixes themselves.
    return k;
}

// One entry of the sorted prefix index. It holds the key next to the row number, so the binary
// search compares integers and reads the table only once a match is found.
struct Chiave {
    // The prefix as packed by impacca(); the index is sorted on this field alone.
    std::uint32_t chiave;
    // Position in RIGHE_PREFISSI. Sixteen bits are enough for 405 rows, and would be up to 65,536.
    std::uint16_t riga;
};

// Pairs each row's packed prefix with its position and sorts the pairs by key. The table is left
// untouched, so its readable order and the sorted order exist side by side.
constexpr auto crea_indice() {
    std::array<Chiave, N_PREFISSI> indice{};
    // The position has to be recorded before sorting, since afterwards it is the only link from an
    // entry back to its row.
    for (std::size_t i = 0; i < N_PREFISSI; ++i)
        indice[i] = {impacca(sv(RIGHE_PREFISSI[i].prefisso)), std::uint16_t(i)};
    // The sort does not keep equal keys in table order, so two rows with the same prefix would
    // leave it open which one a lookup finds. prefissi_validi() rules that case out.
    std::sort(indice.begin(), indice.end(), [](const Chiave& a, const Chiave& b) { return a.chiave < b.chiave; });
    return indice;
}
// Being constexpr, the index is computed by the compiler, so the program has no table to sort at
// startup and no initialisation order to respect.
constexpr auto INDICE_PREFISSI = crea_indice();

// Checks what the lookup relies on: prefixes that impacca() can hold without loss, and no
// duplicates. It also checks the form of the data handed to callers, namely a three-digit code, a
// known continent and a non-empty entity name.
constexpr bool prefissi_validi() {
    for (const auto& r : RIGHE_PREFISSI) {
        const auto p = sv(r.prefisso);
        // An empty prefix would pack to zero, and one longer than four characters would be cut to
        // its first four and could then collide with another row.
        if (p.empty() || p.size() > 4) return false;
        for (char c : p)
            if (!e_alnum_maiuscolo(c)) return false;
        // The code must be exactly three digits, so a small one has to be padded: Canada is "001",
        // not "1".
        const auto d = sv(r.match.dxcc);
        if (d.size() != 3) return false;
        for (char c : d)
            if (c < '0' || c > '9') return false;
        if (!e_continente(sv(r.match.continente)) || r.match.entita.isEmpty()) return false;
    }
    // Equal keys end up next to each other once sorted, so comparing neighbours finds any
    // duplicate in one pass. This comes after the row checks because equal keys prove equal
    // prefixes only when no text was cut short.
    for (std::size_t i = 1; i < N_PREFISSI; ++i)
        if (INDICE_PREFISSI[i - 1].chiave == INDICE_PREFISSI[i].chiave) return false;
    return true;
}

// Counts the rows whose prefix has exactly n characters. Each comparison adds 0 or 1. The result
// feeds both the assertions and the list of lengths in use.
constexpr std::size_t prefissi_di_lunghezza(qsizetype n) {
    std::size_t k = 0;
    for (const auto& r : RIGHE_PREFISSI) k += r.prefisso.size() == n;
    return k;
}

// Every name stands for one code and every code has one name, except 301
// ("West Kiribati" and "West Kiribati (Gilbert Is.)").
constexpr bool nomi_e_codici_coerenti() {
    // Compares every row with every row, about 164,000 pairs for 405 rows, all during compilation.
    // The work grows with the square of the table, and compilers limit how much constant
    // evaluation they accept, so a much larger table may need a cheaper check.
    for (const auto& a : RIGHE_PREFISSI)
        for (const auto& b : RIGHE_PREFISSI) {
            // Names are compared by exact text, so a difference in case or punctuation counts as a
            // second name and shows up as a conflict on the code.
            const bool stesso_nome = sv(a.match.entita) == sv(b.match.entita);
            const bool stesso_codice = sv(a.match.dxcc) == sv(b.match.dxcc);
            // Rows that share a name must agree on the continent as well. entita_distinte()
            // depends on this when it counts by continent.
            if (stesso_nome && (!stesso_codice || sv(a.match.continente) != sv(b.match.continente))) return false;
            // T3 and T30 both carry 301 under different names, which is the pair let through here.
            // Any other code with two spellings, such as 248 as both "Italy" and "Italia", would
            // fail.
            if (stesso_codice && !stesso_nome && sv(a.match.dxcc) != "301") return false;
        }
    return true;
}

// Counts different entity names, over the whole table or within one continent when an argument is
// given. The default argument is an empty view, which means no filter.
constexpr std::size_t entita_distinte(std::string_view continente = {}) {
    std::size_t k = 0;
    // A row counts only if no earlier row has the same name. IS0 is the first row and counts for
    // Sardinia; IM0 follows with the same name and adds nothing.
    for (std::size_t i = 0; i < N_PREFISSI; ++i) {
        const auto& r = RIGHE_PREFISSI[i];
        if (!continente.empty() && sv(r.match.continente) != continente) continue;
        bool vista = false;
        // The search covers all earlier rows, not only those of the chosen continent. That gives
        // the right count because a name belongs to a single continent, as
        // nomi_e_codici_coerenti() verifies. The loop ends at the first hit.
        for (std::size_t j = 0; j < i && !vista; ++j) vista = sv(RIGHE_PREFISSI[j].match.entita) == sv(r.match.entita);
        k += !vista;
    }
    return k;
}

// Counts rows, not entities: the several German prefixes each add one here but add one in total in
// entita_distinte().
constexpr std::size_t prefissi_del_continente(std::string_view continente) {
    std::size_t k = 0;
    for (const auto& r : RIGHE_PREFISSI) k += sv(r.match.continente) == continente;
    return k;
}

// Pins the table size, so a row lost or added by accident fails the build. A deliberate change has
// to update this number together with the length and continent counts below.
static_assert(N_PREFISSI == 405);
// Must hold for cerca_prefisso_dxcc() to be correct, since that function does not recheck the
// table at run time.
static_assert(prefissi_validi());
// The four counts add up to the table size: 9 + 332 + 60 + 4 = 405. The four longest are VP2V,
// VK9C, VK9X and VK9N.
static_assert(prefissi_di_lunghezza(1) == 9 && prefissi_di_lunghezza(2) == 332 && prefissi_di_lunghezza(3) == 60 &&
              prefissi_di_lunghezza(4) == 4);
static_assert(nomi_e_codici_coerenti());
// This counts names, not codes. Since 301 has two names, the table holds 249 different codes.
static_assert(entita_distinte() == 250);
// In this line and the next five, the first number counts entities and the second counts rows.
// Over the six continents the entities add up to 250 and the rows to 405, so a row moved to
// another continent changes two of these lines while the totals stay the same.
static_assert(entita_distinte("EU") == 59 && prefissi_del_continente("EU") == 97);
static_assert(entita_distinte("AS") == 43 && prefissi_del_continente("AS") == 68);
static_assert(entita_distinte("AF") == 58 && prefissi_del_continente("AF") == 68);
static_assert(entita_distinte("NA") == 40 && prefissi_del_continente("NA") == 75);
static_assert(entita_distinte("SA") == 18 && prefissi_del_continente("SA") == 51);
static_assert(entita_distinte("OC") == 32 && prefissi_del_continente("OC") == 46);

// The number of lengths in use is worked out separately because an array needs its size as a
// constant before crea_lunghezze() can fill it.
constexpr std::size_t numero_lunghezze() {
    std::size_t k = 0;
    for (int n = 1; n <= 4; ++n) k += prefissi_di_lunghezza(n) > 0;
    return k;
}

// Lists the prefix lengths that occur, longest first. The result follows the table: without any
// four-character rows it would be 3, 2, 1.
constexpr auto crea_lunghezze() {
    std::array<int, numero_lunghezze()> out{};
    std::size_t k = 0;
    // Counting down gives the useful order. A caller that tries lengths in this order meets VK9N
    // (Norfolk I.) before VK (Australia), while the reverse order would stop at the general
    // prefix.
    for (int n = 4; n >= 1; --n)
        if (prefissi_di_lunghezza(n) > 0) out[k++] = n;
    return out;
}
constexpr auto LUNGHEZZE = crea_lunghezze();
// Fixes both the number of lengths and the direction of the list, so turning the loop round by
// mistake does not compile.
static_assert(LUNGHEZZE.size() == 4 && LUNGHEZZE[0] == 4 && LUNGHEZZE[3] == 1);

// The continent map, sorted by name for the lookup.
constexpr auto crea_indice_paesi() {
    // Only row numbers are stored, with no packed key as in the prefix index, because country
    // names are too long to fit in an integer. Sixteen bits are ample for 310 rows.
    std::array<std::uint16_t, N_PAESI> indice{};
    for (std::size_t i = 0; i < N_PAESI; ++i) indice[i] = std::uint16_t(i);
    // This order must agree with the comparison in continente_da_mappa(), or the binary search
    // would miss names that are present. Both compare character values without regard to locale,
    // so they give the same order for the ASCII names used here.
    std::sort(indice.begin(), indice.end(), [](std::uint16_t a, std::uint16_t b) {
        return sv(RIGHE_CONTINENTI[a].paese) < sv(RIGHE_CONTINENTI[b].paese);
    });
    return indice;
}
constexpr auto INDICE_PAESI = crea_indice_paesi();

// Checks that each continent is known, that names have no lower-case ASCII letters, and that no
// name appears twice.
constexpr bool paesi_validi() {
    for (const auto& r : RIGHE_CONTINENTI) {
        const auto c = sv(r.continente);
        if (!e_continente(c) && c != "AN") return false;
        // Only lower-case letters are refused, because names may contain spaces, digits and
        // punctuation, as in PETER 1 ISLAND or ST. KITTS & NEVIS. A lower-case letter would make
        // the row unreachable for a caller that searches in upper case.
        for (char ch : sv(r.paese))
            if (ch >= 'a' && ch <= 'z') return false;
    }
    // As with the prefixes, equal names are neighbours in the sorted index. A duplicate could
    // carry two different continents, and the search would return just one of them.
    for (std::size_t i = 1; i < N_PAESI; ++i)
        if (sv(RIGHE_CONTINENTI[INDICE_PAESI[i - 1]].paese) == sv(RIGHE_CONTINENTI[INDICE_PAESI[i]].paese))
            return false;
    return true;
}

// Counts the map rows of one continent. Alternative spellings of a country count separately, so
// this is not a number of countries.
constexpr std::size_t paesi_del_continente(std::string_view continente) {
    std::size_t k = 0;
    for (const auto& r : RIGHE_CONTINENTI) k += sv(r.continente) == continente;
    return k;
}

static_assert(N_PAESI == 310);
static_assert(paesi_validi());
// The seven counts add up to the map size: 68 + 50 + 23 + 52 + 72 + 43 + 2 = 310.
static_assert(paesi_del_continente("EU") == 68 && paesi_del_continente("NA") == 50 &&
              paesi_del_continente("SA") == 23 && paesi_del_continente("AS") == 52 &&
              paesi_del_continente("AF") == 72 && paesi_del_continente("OC") == 43 &&
              paesi_del_continente("AN") == 2);

}  // namespace

// A view of the table in its written order, not in key order, so it suits walking through the rows
// but not a binary search. The array has static storage, so the span stays valid for the whole
// run, and constinit guarantees that it is set before any dynamic initialisation can read it.
constinit const std::span<const PrefissoDxcc> DXCC_PREFIX_TABLE{RIGHE_PREFISSI};
// Holds 4, 3, 2, 1, in the order in which to cut a call when looking for its most specific prefix.
constinit const std::span<const int> _DXCC_PREFIX_LENGTHS{LUNGHEZZE};
// Also in written order, grouped by continent; the order by name exists only in INDICE_PAESI.
constinit const std::span<const ContinentePaese> MAPPA_CONTINENTI_DXCC{RIGHE_CONTINENTI};

// A fixed sequence of its own, different from the order of the groups in the prefix table. The
// first seven entries are continent codes; the last, "Altri", is not a code that occurs in either
// table.
constexpr std::array<QLatin1StringView, 8> CONTINENTS_ORDER = {
    l1("EU"), l1("NA"), l1("SA"), l1("AS"), l1("AF"), l1("OC"), l1("AN"), l1("Altri"),
};

// Finds the row whose prefix equals the whole argument and returns its match, or nullptr. There is
// no fallback to shorter prefixes: "HB9" returns nullptr, and the caller gets Switzerland only by
// asking again with "HB". Letters must be upper case. The pointer leads into the constant table,
// so it stays valid and must not be freed.
const DxccMatch* cerca_prefisso_dxcc(std::string_view prefisso) noexcept {
    // The upper limit is needed because impacca() drops what follows the fourth character: "VK9NA"
    // would otherwise pack like "VK9N" and be reported as Norfolk I.
    if (prefisso.empty() || prefisso.size() > 4) return nullptr;
    const std::uint32_t k = impacca(prefisso);
    // A zero byte inside the text would pack like a shorter prefix.
    if (prefisso.find('\0') != std::string_view::npos) return nullptr;
    // Finds the first entry whose key is not below k, in about nine steps for 405 entries.
    const auto it = std::lower_bound(INDICE_PREFISSI.begin(), INDICE_PREFISSI.end(), k,
                                     [](const Chiave& c, std::uint32_t v) { return c.chiave < v; });
    // The search gives a position even when nothing matches, so the key must be compared. For
    // "HB9" it stops at HC, whose key differs. The end test comes first because the end position
    // cannot be read.
    if (it == INDICE_PREFISSI.end() || it->chiave != k) return nullptr;
    return &RIGHE_PREFISSI[it->riga].match;
}

// Returns the continent code for a country name, or an empty view if the name is not in the map.
// The match is exact and case-sensitive: "ITALY" gives "EU", while "Italy" lands on JAMAICA in the
// sorted order and gives an empty result. Spaces around the name also prevent a match. Empty input
// stops at the first name, differs from it and returns empty.
QLatin1StringView continente_da_mappa(QStringView paese) noexcept {
    const auto it = std::lower_bound(INDICE_PAESI.begin(), INDICE_PAESI.end(), paese,
                                     [](std::uint16_t i, QStringView v) {
                                         // The search asks whether the entry comes before the
                                         // wanted name. The comparison is written from the name's
                                         // side, so "greater than zero" says the same thing. It
                                         // compares UTF-16 text with Latin-1 text directly,
                                         // without converting or allocating.
                                         return v.compare(RIGHE_CONTINENTI[i].paese) > 0;
                                     });
    if (it == INDICE_PAESI.end() || paese.compare(RIGHE_CONTINENTI[*it].paese) != 0) return {};
    // The view refers to a string literal in the table, so the caller may keep it without copying.
    return RIGHE_CONTINENTI[*it].continente;
}

}  // namespace zok
