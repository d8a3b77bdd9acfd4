#include "utils/cty.h"

#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

namespace zok::cty {

using namespace std::string_view_literals;

constexpr std::array<VoceIso, 355> _ISO2 = {{
    {u"Andorra"sv, u"AD"sv},
    {u"United Arab Emirates"sv, u"AE"sv},
    {u"Afghanistan"sv, u"AF"sv},
    {u"Antigua & Barbuda"sv, u"AG"sv},
    {u"Anguilla"sv, u"AI"sv},
    {u"Albania"sv, u"AL"sv},
    {u"Armenia"sv, u"AM"sv},
    {u"Angola"sv, u"AO"sv},
    {u"Antarctica"sv, u"AQ"sv},
    {u"Argentina"sv, u"AR"sv},
    {u"American Samoa"sv, u"AS"sv},
    {u"Swains Island"sv, u"AS"sv},
    {u"Austria"sv, u"AT"sv},
    {u"Australia"sv, u"AU"sv},
    {u"Lord Howe Island"sv, u"AU"sv},
    {u"Macquarie Island"sv, u"AU"sv},
    {u"Mellish Reef"sv, u"AU"sv},
    {u"Willis Island"sv, u"AU"sv},
    {u"Aruba"sv, u"AW"sv},
    {u"Aland Islands"sv, u"AX"sv},
    {u"Market Reef"sv, u"AX"sv},
    {u"Azerbaijan"sv, u"AZ"sv},
    {u"Bosnia-Herzegovina"sv, u"BA"sv},
    {u"Barbados"sv, u"BB"sv},
    {u"Bangladesh"sv, u"BD"sv},
    {u"Belgium"sv, u"BE"sv},
    {u"Burkina Faso"sv, u"BF"sv},
    {u"Bulgaria"sv, u"BG"sv},
    {u"Bahrain"sv, u"BH"sv},
    {u"Burundi"sv, u"BI"sv},
    {u"Benin"sv, u"BJ"sv},
    {u"St. Barthelemy"sv, u"BL"sv},
    {u"Bermuda"sv, u"BM"sv},
    {u"Brunei Darussalam"sv, u"BN"sv},
    {u"Bolivia"sv, u"BO"sv},
    {u"Bonaire"sv, u"BQ"sv},
    {u"Saba & St. Eustatius"sv, u"BQ"sv},
    {u"Brazil"sv, u"BR"sv},
    {u"Fernando de Noronha"sv, u"BR"sv},
    {u"St. Peter & St. Paul"sv, u"BR"sv},
    {u"Trindade & Martim Vaz"sv, u"BR"sv},
    {u"Bahamas"sv, u"BS"sv},
    {u"Bhutan"sv, u"BT"sv},
    {u"Bouvet"sv, u"BV"sv},
    {u"Botswana"sv, u"BW"sv},
    {u"Belarus"sv, u"BY"sv},
    {u"Belize"sv, u"BZ"sv},
    {u"Canada"sv, u"CA"sv},
    {u"Sable Island"sv, u"CA"sv},
    {u"St. Paul Island"sv, u"CA"sv},
    {u"Cocos (Keeling) Islands"sv, u"CC"sv},
    {u"Dem. Rep. of the Congo"sv, u"CD"sv},
    {u"Central African Republic"sv, u"CF"sv},
    {u"Republic of the Congo"sv, u"CG"sv},
    {u"Switzerland"sv, u"CH"sv},
    {u"Cote d'Ivoire"sv, u"CI"sv},
    {u"North Cook Islands"sv, u"CK"sv},
    {u"South Cook Islands"sv, u"CK"sv},
    {u"Chile"sv, u"CL"sv},
    {u"Easter Island"sv, u"CL"sv},
    {u"Juan Fernandez Islands"sv, u"CL"sv},
    {u"San Felix & San Ambrosio"sv, u"CL"sv},
    {u"Cameroon"sv, u"CM"sv},
    {u"China"sv, u"CN"sv},
    {u"Colombia"sv, u"CO"sv},
    {u"Malpelo Island"sv, u"CO"sv},
    {u"San Andres & Providencia"sv, u"CO"sv},
    {u"Cocos Island"sv, u"CR"sv},
    {u"Costa Rica"sv, u"CR"sv},
    {u"Cuba"sv, u"CU"sv},
    {u"Cabo Verde"sv, u"CV"sv},
    {u"Cape Verde"sv, u"CV"sv},
    {u"Curacao"sv, u"CW"sv},
    {u"Christmas Island"sv, u"CX"sv},
    {u"Cyprus"sv, u"CY"sv},
    {u"Czech Republic"sv, u"CZ"sv},
    {u"Fed. Rep. of Germany"sv, u"DE"sv},
    {u"Germany"sv, u"DE"sv},
    {u"Djibouti"sv, u"DJ"sv},
    {u"Denmark"sv, u"DK"sv},
    {u"Dominica"sv, u"DM"sv},
    {u"Dominican Republic"sv, u"DO"sv},
    {u"Algeria"sv, u"DZ"sv},
    {u"Ecuador"sv, u"EC"sv},
    {u"Galapagos Islands"sv, u"EC"sv},
    {u"Estonia"sv, u"EE"sv},
    {u"Egypt"sv, u"EG"sv},
    {u"Western Sahara"sv, u"EH"sv},
    {u"Eritrea"sv, u"ER"sv},
    {u"Balearic Islands"sv, u"ES"sv},
    {u"Canary Islands"sv, u"ES"sv},
    {u"Ceuta & Melilla"sv, u"ES"sv},
    {u"Spain"sv, u"ES"sv},
    {u"Ethiopia"sv, u"ET"sv},
    {u"Finland"sv, u"FI"sv},
    {u"Conway Reef"sv, u"FJ"sv},
    {u"Fiji"sv, u"FJ"sv},
    {u"Rotuma Island"sv, u"FJ"sv},
    {u"Falkland Islands"sv, u"FK"sv},
    {u"Micronesia"sv, u"FM"sv},
    {u"Faroe Islands"sv, u"FO"sv},
    {u"Clipperton Island"sv, u"FR"sv},
    {u"Corsica"sv, u"FR"sv},
    {u"France"sv, u"FR"sv},
    {u"Gabon"sv, u"GA"sv},
    {u"England"sv, u"GB"sv},
    {u"Northern Ireland"sv, u"GB"sv},
    {u"Scotland"sv, u"GB"sv},
    {u"Shetland Islands"sv, u"GB"sv},
    {u"South Orkney Islands"sv, u"GB"sv},
    {u"UK Base Areas on Cyprus"sv, u"GB"sv},
    {u"Wales"sv, u"GB"sv},
    {u"Grenada"sv, u"GD"sv},
    {u"Georgia"sv, u"GE"sv},
    {u"French Guiana"sv, u"GF"sv},
    {u"Guernsey"sv, u"GG"sv},
    {u"Ghana"sv, u"GH"sv},
    {u"Gibraltar"sv, u"GI"sv},
    {u"Greenland"sv, u"GL"sv},
    {u"Gambia"sv, u"GM"sv},
    {u"The Gambia"sv, u"GM"sv},
    {u"Guinea"sv, u"GN"sv},
    {u"Guadeloupe"sv, u"GP"sv},
    {u"Annobon Island"sv, u"GQ"sv},
    {u"Equatorial Guinea"sv, u"GQ"sv},
    {u"Crete"sv, u"GR"sv},
    {u"Dodecanese"sv, u"GR"sv},
    {u"Greece"sv, u"GR"sv},
    {u"Mount Athos"sv, u"GR"sv},
    {u"South Georgia Island"sv, u"GS"sv},
    {u"South Sandwich Islands"sv, u"GS"sv},
    {u"Guatemala"sv, u"GT"sv},
    {u"Guam"sv, u"GU"sv},
    {u"Guinea-Bissau"sv, u"GW"sv},
    {u"Guyana"sv, u"GY"sv},
    {u"Hong Kong"sv, u"HK"sv},
    {u"Heard Island"sv, u"HM"sv},
    {u"Honduras"sv, u"HN"sv},
    {u"Croatia"sv, u"HR"sv},
    {u"Haiti"sv, u"HT"sv},
    {u"Hungary"sv, u"HU"sv},
    {u"Indonesia"sv, u"ID"sv},
    {u"Ireland"sv, u"IE"sv},
    {u"Israel"sv, u"IL"sv},
    {u"Isle of Man"sv, u"IM"sv},
    {u"Andaman & Nicobar Is."sv, u"IN"sv},
    {u"India"sv, u"IN"sv},
    {u"Lakshadweep Islands"sv, u"IN"sv},
    {u"Chagos Islands"sv, u"IO"sv},
    {u"Iraq"sv, u"IQ"sv},
    {u"Iran"sv, u"IR"sv},
    {u"Iceland"sv, u"IS"sv},
    {u"African Italy"sv, u"IT"sv},
    {u"Italy"sv, u"IT"sv},
    {u"Sardinia"sv, u"IT"sv},
    {u"Sicily"sv, u"IT"sv},
    {u"Jersey"sv, u"JE"sv},
    {u"Jamaica"sv, u"JM"sv},
    {u"Jordan"sv, u"JO"sv},
    {u"Japan"sv, u"JP"sv},
    {u"Minami Torishima"sv, u"JP"sv},
    {u"Ogasawara"sv, u"JP"sv},
    {u"Kenya"sv, u"KE"sv},
    {u"Kyrgyzstan"sv, u"KG"sv},
    {u"Cambodia"sv, u"KH"sv},
    {u"Banaba Island"sv, u"KI"sv},
    {u"Central Kiribati"sv, u"KI"sv},
    {u"Eastern Kiribati"sv, u"KI"sv},
    {u"Kiribati"sv, u"KI"sv},
    {u"Western Kiribati"sv, u"KI"sv},
    {u"Comoros"sv, u"KM"sv},
    {u"St. Kitts & Nevis"sv, u"KN"sv},
    {u"DPR of Korea"sv, u"KP"sv},
    {u"North Korea"sv, u"KP"sv},
    {u"Republic of Korea"sv, u"KR"sv},
    {u"South Korea"sv, u"KR"sv},
    {u"Kuwait"sv, u"KW"sv},
    {u"Cayman Islands"sv, u"KY"sv},
    {u"Kazakhstan"sv, u"KZ"sv},
    {u"Laos"sv, u"LA"sv},
    {u"Lebanon"sv, u"LB"sv},
    {u"St. Lucia"sv, u"LC"sv},
    {u"Liechtenstein"sv, u"LI"sv},
    {u"Sri Lanka"sv, u"LK"sv},
    {u"Liberia"sv, u"LR"sv},
    {u"Lesotho"sv, u"LS"sv},
    {u"Lithuania"sv, u"LT"sv},
    {u"Luxembourg"sv, u"LU"sv},
    {u"Latvia"sv, u"LV"sv},
    {u"Libya"sv, u"LY"sv},
    {u"Morocco"sv, u"MA"sv},
    {u"Monaco"sv, u"MC"sv},
    {u"Moldova"sv, u"MD"sv},
    {u"Montenegro"sv, u"ME"sv},
    {u"Saint Martin"sv, u"MF"sv},
    {u"St. Martin"sv, u"MF"sv},
    {u"Madagascar"sv, u"MG"sv},
    {u"Marshall Islands"sv, u"MH"sv},
    {u"North Macedonia"sv, u"MK"sv},
    {u"Mali"sv, u"ML"sv},
    {u"Myanmar"sv, u"MM"sv},
    {u"Mongolia"sv, u"MN"sv},
    {u"Macao"sv, u"MO"sv},
    {u"Mariana Islands"sv, u"MP"sv},
    {u"Northern Mariana Islands"sv, u"MP"sv},
    {u"Martinique"sv, u"MQ"sv},
    {u"Mauritania"sv, u"MR"sv},
    {u"Montserrat"sv, u"MS"sv},
    {u"Malta"sv, u"MT"sv},
    {u"Agalega & St. Brandon"sv, u"MU"sv},
    {u"Mauritius"sv, u"MU"sv},
    {u"Rodriguez Island"sv, u"MU"sv},
    {u"Maldives"sv, u"MV"sv},
    {u"Malawi"sv, u"MW"sv},
    {u"Mexico"sv, u"MX"sv},
    {u"Revillagigedo"sv, u"MX"sv},
    {u"East Malaysia"sv, u"MY"sv},
    {u"West Malaysia"sv, u"MY"sv},
    {u"Mozambique"sv, u"MZ"sv},
    {u"Namibia"sv, u"NA"sv},
    {u"Chesterfield Islands"sv, u"NC"sv},
    {u"New Caledonia"sv, u"NC"sv},
    {u"Niger"sv, u"NE"sv},
    {u"Norfolk Island"sv, u"NF"sv},
    {u"Nigeria"sv, u"NG"sv},
    {u"Nicaragua"sv, u"NI"sv},
    {u"Netherlands"sv, u"NL"sv},
    {u"Bear Island"sv, u"NO"sv},
    {u"Norway"sv, u"NO"sv},
    {u"Peter 1 Island"sv, u"NO"sv},
    {u"Nepal"sv, u"NP"sv},
    {u"Nauru"sv, u"NR"sv},
    {u"Niue"sv, u"NU"sv},
    {u"Chatham Islands"sv, u"NZ"sv},
    {u"Kermadec Islands"sv, u"NZ"sv},
    {u"N.Z. Subantarctic Is."sv, u"NZ"sv},
    {u"New Zealand"sv, u"NZ"sv},
    {u"Oman"sv, u"OM"sv},
    {u"Panama"sv, u"PA"sv},
    {u"Peru"sv, u"PE"sv},
    {u"Austral Islands"sv, u"PF"sv},
    {u"French Polynesia"sv, u"PF"sv},
    {u"Marquesas Islands"sv, u"PF"sv},
    {u"Papua New Guinea"sv, u"PG"sv},
    {u"Philippines"sv, u"PH"sv},
    {u"Pakistan"sv, u"PK"sv},
    {u"Poland"sv, u"PL"sv},
    {u"St. Pierre & Miquelon"sv, u"PM"sv},
    {u"Ducie Island"sv, u"PN"sv},
    {u"Pitcairn Island"sv, u"PN"sv},
    {u"Puerto Rico"sv, u"PR"sv},
    {u"Palestine"sv, u"PS"sv},
    {u"Azores"sv, u"PT"sv},
    {u"Madeira Islands"sv, u"PT"sv},
    {u"Portugal"sv, u"PT"sv},
    {u"Palau"sv, u"PW"sv},
    {u"Paraguay"sv, u"PY"sv},
    {u"Qatar"sv, u"QA"sv},
    {u"Reunion Island"sv, u"RE"sv},
    {u"Romania"sv, u"RO"sv},
    {u"Serbia"sv, u"RS"sv},
    {u"Asiatic Russia"sv, u"RU"sv},
    {u"European Russia"sv, u"RU"sv},
    {u"Franz Josef Land"sv, u"RU"sv},
    {u"Kaliningrad"sv, u"RU"sv},
    {u"Rwanda"sv, u"RW"sv},
    {u"Saudi Arabia"sv, u"SA"sv},
    {u"Solomon Islands"sv, u"SB"sv},
    {u"Temotu Province"sv, u"SB"sv},
    {u"Seychelles"sv, u"SC"sv},
    {u"Sudan"sv, u"SD"sv},
    {u"Sweden"sv, u"SE"sv},
    {u"Singapore"sv, u"SG"sv},
    {u"Ascension Island"sv, u"SH"sv},
    {u"St. Helena"sv, u"SH"sv},
    {u"Tristan da Cunha & Gough"sv, u"SH"sv},
    {u"Slovenia"sv, u"SI"sv},
    {u"Jan Mayen"sv, u"SJ"sv},
    {u"Svalbard"sv, u"SJ"sv},
    {u"Slovak Republic"sv, u"SK"sv},
    {u"Sierra Leone"sv, u"SL"sv},
    {u"San Marino"sv, u"SM"sv},
    {u"Senegal"sv, u"SN"sv},
    {u"Somalia"sv, u"SO"sv},
    {u"Suriname"sv, u"SR"sv},
    {u"Republic of South Sudan"sv, u"SS"sv},
    {u"South Sudan"sv, u"SS"sv},
    {u"Sao Tome & Principe"sv, u"ST"sv},
    {u"El Salvador"sv, u"SV"sv},
    {u"Sint Maarten"sv, u"SX"sv},
    {u"Syria"sv, u"SY"sv},
    {u"Kingdom of Eswatini"sv, u"SZ"sv},
    {u"Turks & Caicos Islands"sv, u"TC"sv},
    {u"Chad"sv, u"TD"sv},
    {u"Amsterdam & St. Paul Is."sv, u"TF"sv},
    {u"Crozet Island"sv, u"TF"sv},
    {u"Glorioso Islands"sv, u"TF"sv},
    {u"Kerguelen Islands"sv, u"TF"sv},
    {u"Tromelin Island"sv, u"TF"sv},
    {u"Togo"sv, u"TG"sv},
    {u"Thailand"sv, u"TH"sv},
    {u"Tajikistan"sv, u"TJ"sv},
    {u"Tokelau Islands"sv, u"TK"sv},
    {u"Timor - Leste"sv, u"TL"sv},
    {u"Timor-Leste"sv, u"TL"sv},
    {u"Turkmenistan"sv, u"TM"sv},
    {u"Tunisia"sv, u"TN"sv},
    {u"Tonga"sv, u"TO"sv},
    {u"Asiatic Turkey"sv, u"TR"sv},
    {u"European Turkey"sv, u"TR"sv},
    {u"Turkey"sv, u"TR"sv},
    {u"Trinidad & Tobago"sv, u"TT"sv},
    {u"Tuvalu"sv, u"TV"sv},
    {u"Pratas Island"sv, u"TW"sv},
    {u"Taiwan"sv, u"TW"sv},
    {u"Tanzania"sv, u"TZ"sv},
    {u"Ukraine"sv, u"UA"sv},
    {u"Uganda"sv, u"UG"sv},
    {u"Alaska"sv, u"US"sv},
    {u"Baker & Howland Islands"sv, u"US"sv},
    {u"Desecheo Island"sv, u"US"sv},
    {u"Guantanamo Bay"sv, u"US"sv},
    {u"Hawaii"sv, u"US"sv},
    {u"Johnston Island"sv, u"US"sv},
    {u"Kure Island"sv, u"US"sv},
    {u"Midway Island"sv, u"US"sv},
    {u"Navassa Island"sv, u"US"sv},
    {u"Palmyra & Jarvis Islands"sv, u"US"sv},
    {u"United States"sv, u"US"sv},
    {u"Wake Island"sv, u"US"sv},
    {u"Uruguay"sv, u"UY"sv},
    {u"Uzbekistan"sv, u"UZ"sv},
    {u"Vatican City"sv, u"VA"sv},
    {u"St. Vincent"sv, u"VC"sv},
    {u"Aves Island"sv, u"VE"sv},
    {u"Venezuela"sv, u"VE"sv},
    {u"British Virgin Islands"sv, u"VG"sv},
    {u"US Virgin Islands"sv, u"VI"sv},
    {u"Vietnam"sv, u"VN"sv},
    {u"Vanuatu"sv, u"VU"sv},
    {u"Wallis & Futuna Islands"sv, u"WF"sv},
    {u"Samoa"sv, u"WS"sv},
    {u"Kosovo"sv, u"XK"sv},
    {u"Republic of Kosovo"sv, u"XK"sv},
    {u"Yemen"sv, u"YE"sv},
    {u"Mayotte"sv, u"YT"sv},
    {u"Pr. Edward & Marion Is."sv, u"ZA"sv},
    {u"South Africa"sv, u"ZA"sv},
    {u"Zambia"sv, u"ZM"sv},
    {u"Zimbabwe"sv, u"ZW"sv},
    {u"ITU HQ"sv, u""sv},
    {u"Scarborough Reef"sv, u""sv},
    {u"Sov Mil Order of Malta"sv, u""sv},
    {u"Spratly Islands"sv, u""sv},
    {u"United Nations HQ"sv, u""sv},
}};

constexpr std::array<VoceMini, 62> _MINI = {{
    {u"I"sv, u"Italy"sv, u"EU"sv},
    {u"IZ"sv, u"Italy"sv, u"EU"sv},
    {u"IK"sv, u"Italy"sv, u"EU"sv},
    {u"IW"sv, u"Italy"sv, u"EU"sv},
    {u"IU"sv, u"Italy"sv, u"EU"sv},
    {u"DL"sv, u"Germany"sv, u"EU"sv},
    {u"DK"sv, u"Germany"sv, u"EU"sv},
    {u"DJ"sv, u"Germany"sv, u"EU"sv},
    {u"DF"sv, u"Germany"sv, u"EU"sv},
    {u"F"sv, u"France"sv, u"EU"sv},
    {u"G"sv, u"England"sv, u"EU"sv},
    {u"M"sv, u"England"sv, u"EU"sv},
    {u"2E"sv, u"England"sv, u"EU"sv},
    {u"EA"sv, u"Spain"sv, u"EU"sv},
    {u"PA"sv, u"Netherlands"sv, u"EU"sv},
    {u"ON"sv, u"Belgium"sv, u"EU"sv},
    {u"OK"sv, u"Czech Republic"sv, u"EU"sv},
    {u"OM"sv, u"Slovak Republic"sv, u"EU"sv},
    {u"SP"sv, u"Poland"sv, u"EU"sv},
    {u"OE"sv, u"Austria"sv, u"EU"sv},
    {u"HB"sv, u"Switzerland"sv, u"EU"sv},
    {u"OH"sv, u"Finland"sv, u"EU"sv},
    {u"SM"sv, u"Sweden"sv, u"EU"sv},
    {u"LA"sv, u"Norway"sv, u"EU"sv},
    {u"OZ"sv, u"Denmark"sv, u"EU"sv},
    {u"EI"sv, u"Ireland"sv, u"EU"sv},
    {u"CT"sv, u"Portugal"sv, u"EU"sv},
    {u"SV"sv, u"Greece"sv, u"EU"sv},
    {u"LZ"sv, u"Bulgaria"sv, u"EU"sv},
    {u"YO"sv, u"Romania"sv, u"EU"sv},
    {u"9A"sv, u"Croatia"sv, u"EU"sv},
    {u"S5"sv, u"Slovenia"sv, u"EU"sv},
    {u"HA"sv, u"Hungary"sv, u"EU"sv},
    {u"YU"sv, u"Serbia"sv, u"EU"sv},
    {u"UA"sv, u"European Russia"sv, u"EU"sv},
    {u"R"sv, u"European Russia"sv, u"EU"sv},
    {u"UR"sv, u"Ukraine"sv, u"EU"sv},
    {u"EU"sv, u"Belarus"sv, u"EU"sv},
    {u"LY"sv, u"Lithuania"sv, u"EU"sv},
    {u"YL"sv, u"Latvia"sv, u"EU"sv},
    {u"ES"sv, u"Estonia"sv, u"EU"sv},
    {u"W"sv, u"United States"sv, u"NA"sv},
    {u"K"sv, u"United States"sv, u"NA"sv},
    {u"N"sv, u"United States"sv, u"NA"sv},
    {u"AA"sv, u"United States"sv, u"NA"sv},
    {u"VE"sv, u"Canada"sv, u"NA"sv},
    {u"VA"sv, u"Canada"sv, u"NA"sv},
    {u"XE"sv, u"Mexico"sv, u"NA"sv},
    {u"PY"sv, u"Brazil"sv, u"SA"sv},
    {u"LU"sv, u"Argentina"sv, u"SA"sv},
    {u"CE"sv, u"Chile"sv, u"SA"sv},
    {u"JA"sv, u"Japan"sv, u"AS"sv},
    {u"JH"sv, u"Japan"sv, u"AS"sv},
    {u"JR"sv, u"Japan"sv, u"AS"sv},
    {u"BV"sv, u"Taiwan"sv, u"AS"sv},
    {u"BY"sv, u"China"sv, u"AS"sv},
    {u"BG"sv, u"China"sv, u"AS"sv},
    {u"HL"sv, u"Republic of Korea"sv, u"AS"sv},
    {u"VK"sv, u"Australia"sv, u"OC"sv},
    {u"ZL"sv, u"New Zealand"sv, u"OC"sv},
    {u"4X"sv, u"Israel"sv, u"AS"sv},
    {u"ZS"sv, u"South Africa"sv, u"AF"sv},
}};

namespace {

QString testo(std::u16string_view s) { return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size())); }
std::u16string_view vista(QStringView s) { return {s.utf16(), static_cast<size_t>(s.size())}; }

// Entity texts are kept once each, for the life of the program, and handed
// out as non-owning strings: copying an entity then costs no reference-count
// traffic. The set is bounded by the distinct names, continents and zones of
// the files read (a few hundred), so reloading the same file adds nothing.
QString interna(const QString& t) {
    static std::deque<std::u16string> memoria;  // never moves or frees its strings
    static QHash<QString, QString> noti;
    if (t.isEmpty()) return {};
    if (const auto it = noti.constFind(t); it != noti.constEnd()) return *it;
    const std::u16string& m = memoria.emplace_back(reinterpret_cast<const char16_t*>(t.utf16()), static_cast<size_t>(t.size()));
    const QString r = QString::fromRawData(reinterpret_cast<const QChar*>(m.data()), static_cast<qsizetype>(m.size()));
    noti.insert(r, r);
    return r;
}

// The built-in table, ready for lookups.
struct Mini {
    TabellaChiavi chiavi;
    std::vector<EntitaCty> entita;
    std::vector<QString> iso;
    Mini() {
        for (const auto& v : _MINI) {
            chiavi.inserisci(v.prefisso, static_cast<int32_t>(entita.size()));
            entita.push_back({interna(testo(v.nome)), interna(testo(v.continente)), {}, {}});
            iso.push_back(interna(iso2_da_nome(testo(v.nome))));
        }
    }
};
const Mini& mini() {
    static const Mini m;
    return m;
}

bool suffisso_portatile(std::u16string_view p) {
    if (p.size() == 1 && p[0] >= u'0' && p[0] <= u'9') return true;
    return p == u"A"sv || p == u"M"sv || p == u"P"sv || p == u"AM"sv || p == u"MM"sv || p == u"QRP"sv;
}

// Cuts every bracketed override: from one of ( [ { < ~ to the nearest
// following one of ) ] } > ~, both included.
QString senza_override(const QString& voce) {
    static constexpr std::u16string_view aperte = u"([{<~";
    static constexpr std::u16string_view chiuse = u")]}>~";
    QString out;
    out.reserve(voce.size());
    const qsizetype n = voce.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = voce[i].unicode();
        if (aperte.find(c) != std::u16string_view::npos) {
            qsizetype j = i + 1;
            while (j < n && chiuse.find(voce[j].unicode()) == std::u16string_view::npos) ++j;
            if (j < n) {
                i = j;
                continue;
            }
        }
        out.append(voce[i]);
    }
    return out;
}

}  // namespace

// ---- TabellaChiavi ----

void TabellaChiavi::clear() {
    m_arena.clear();
    m_slot.clear();
    m_filtro.clear();
    m_n = 0;
    m_max_len = 0;
}

void TabellaChiavi::cresci() {
    std::vector<Slot> vecchi = std::move(m_slot);
    const size_t n = vecchi.empty() ? 64 : vecchi.size() * 2;
    m_slot.assign(n, Slot{});
    const size_t mask = n - 1;
    for (const Slot& s : vecchi) {
        if (s.valore < 0) continue;
        size_t i = mescola(s.hash) & mask;
        while (m_slot[i].valore >= 0) i = (i + 1) & mask;
        m_slot[i] = s;
    }
    // n slots hold n/4 to n/2 keys; 4n bits give each key 8 to 16 bits.
    m_filtro.assign(std::max<size_t>(1, n / 16), 0);
    for (const Slot& s : m_slot)
        if (s.valore >= 0) segna_filtro(s.hash);
}

int32_t TabellaChiavi::cerca(std::u16string_view chiave, uint32_t h) const {
    if (m_slot.empty() || !nel_filtro(h)) return -1;
    const size_t mask = m_slot.size() - 1;
    for (size_t i = mescola(h) & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slot[i];
        if (s.valore < 0) return -1;
        if (s.hash == h && s.len == chiave.size()) {
            const char16_t* k = m_arena.data() + s.off;
            size_t j = 0;
            while (j < chiave.size() && k[j] == chiave[j]) ++j;
            if (j == chiave.size()) return static_cast<int32_t>(i);
        }
    }
}

void TabellaChiavi::inserisci(std::u16string_view chiave, int32_t valore) {
    uint32_t h = BASE;
    for (char16_t c : chiave) h = passo(h, c);
    if (const int32_t i = cerca(chiave, h); i >= 0) {
        m_slot[static_cast<size_t>(i)].valore = valore;
        return;
    }
    if ((m_n + 1) * 2 > m_slot.size()) cresci();
    const size_t mask = m_slot.size() - 1;
    size_t i = mescola(h) & mask;
    while (m_slot[i].valore >= 0) i = (i + 1) & mask;
    m_slot[i] = Slot{h, valore, static_cast<uint32_t>(m_arena.size()), static_cast<uint32_t>(chiave.size())};
    segna_filtro(h);
    m_arena.insert(m_arena.end(), chiave.begin(), chiave.end());
    ++m_n;
    m_max_len = std::max(m_max_len, chiave.size());
}

int32_t TabellaChiavi::trova(std::u16string_view chiave) const {
    if (m_n == 0 || chiave.size() > m_max_len) return -1;
    uint32_t h = BASE;
    for (char16_t c : chiave) h = passo(h, c);
    const int32_t i = cerca(chiave, h);
    return i < 0 ? -1 : m_slot[static_cast<size_t>(i)].valore;
}

int32_t TabellaChiavi::trova_prefisso_piu_lungo(std::u16string_view testo) const {
    if (m_n == 0) return -1;
    constexpr size_t MAX = 64;
    const size_t lim = std::min({testo.size(), m_max_len, MAX});
    uint32_t hash[MAX];
    uint32_t h = BASE;
    for (size_t k = 0; k < lim; ++k) hash[k] = h = passo(h, testo[k]);
    for (size_t l = lim; l >= 1; --l) {
        const int32_t i = cerca(testo.substr(0, l), hash[l - 1]);
        if (i >= 0) return m_slot[static_cast<size_t>(i)].valore;
    }
    if (m_max_len > MAX) {  // keys longer than the hashed stretch: plain lookups
        for (size_t l = std::min(testo.size(), m_max_len); l > MAX; --l)
            if (const int32_t v = trova(testo.substr(0, l)); v >= 0) return v;
    }
    return -1;
}

// ---- LettoreCty ----

LettoreCty::LettoreCty() = default;

bool LettoreCty::analizza(const QString& testo_file, Dati& d) {
    for (const QString& grezzo : testo_file.split(u';')) {
        const QString rec = grezzo.trimmed();
        if (rec.isEmpty()) continue;
        const qsizetype virgola = rec.indexOf(u',');
        const QStringView testa = virgola < 0 ? QStringView(rec) : QStringView(rec).left(virgola);
        if (!testa.contains(u':') || rec.count(u':') < 7) continue;

        // Header fields, then everything after the eighth colon is the alias list.
        QStringList campi;
        qsizetype pos = 0;
        for (int k = 0; k < 8; ++k) {
            const qsizetype c = rec.indexOf(u':', pos);
            if (c < 0) {  // exactly seven colons: the last field runs to the end, no aliases
                campi << rec.mid(pos).trimmed();
                pos = rec.size();
                break;
            }
            campi << rec.mid(pos, c - pos).trimmed();
            pos = c + 1;
        }
        const int32_t indice = static_cast<int32_t>(d.entita.size());
        d.entita.push_back({interna(campi[0]), interna(campi[3]), interna(campi[1]), interna(campi[2])});
        d.iso.push_back(interna(iso2_da_nome(campi[0])));

        QString alias = rec.mid(pos);
        alias.replace(u'\n', u' ').replace(u'\r', u' ');
        for (const QString& v : alias.split(u',')) {
            const QString voce = v.trimmed();
            if (voce.isEmpty()) continue;
            const QString pulita = senza_override(voce);
            if (pulita.isEmpty()) continue;
            const bool esatto = pulita.startsWith(u'=');
            const QString chiave = (esatto || pulita.startsWith(u'*') ? pulita.mid(1) : pulita).toUpper();
            if (chiave.isEmpty()) continue;  // a bare "=" or "*" names nothing
            (esatto ? d.esatti : d.prefissi).inserisci(vista(chiave), indice);
        }
    }
    return !d.prefissi.empty();
}

bool LettoreCty::carica_testo(const QString& testo_file) {
    Dati d;
    if (!analizza(testo_file, d)) return false;
    m_prefissi = std::move(d.prefissi);
    m_esatti = std::move(d.esatti);
    m_entita = std::move(d.entita);
    m_iso = std::move(d.iso);
    m_caricato = true;
    return true;
}

bool LettoreCty::carica(const QStringList& percorsi) {
    for (const QString& p : percorsi) {
        if (p.isEmpty() || !QFileInfo(p).isFile()) continue;
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray dati = f.readAll();
        if (f.error() != QFileDevice::NoError) continue;
        if (carica_testo(QString::fromUtf8(dati))) return true;
    }
    m_prefissi.clear();
    m_esatti.clear();
    m_entita.clear();
    m_iso.clear();
    m_caricato = false;
    return false;
}

int32_t LettoreCty::risolvi(std::u16string_view parte, bool& da_mini, bool esatti_gia_visti) const {
    if (!m_caricato) {
        da_mini = true;
        const TabellaChiavi& t = mini().chiavi;
        for (size_t l = std::min<size_t>(3, parte.size()); l >= 1; --l)
            if (const int32_t v = t.trova(parte.substr(0, l)); v >= 0) return v;
        return -1;
    }
    da_mini = false;
    if (!esatti_gia_visti)
        if (const int32_t v = m_esatti.trova(parte); v >= 0) return v;
    return m_prefissi.trova_prefisso_piu_lungo(parte);
}

int32_t LettoreCty::cerca(std::u16string_view call, bool& da_mini) const {
    da_mini = false;
    if (call.empty()) return -1;
    if (const int32_t v = m_esatti.trova(call); v >= 0) return v;
    if (call.find(u'/') == std::u16string_view::npos) return risolvi(call, da_mini, true);
    return cerca_con_barre(call, da_mini);
}

int32_t LettoreCty::cerca_con_barre(std::u16string_view call, bool& da_mini) const {
    // The parts that can name an entity, distinct, shortest first (a country
    // prefix before or after the home call wins over the home call).
    constexpr size_t MAX_PARTI = 16;
    struct Pezzo {
        size_t inizio;
        size_t lunghezza;
    } fisse[MAX_PARTI];                      // left uninitialised: only [0, n) is read
    std::vector<std::u16string_view> extra;  // only for calls with very many slashes
    size_t n = 0;
    std::u16string senza_barre;  // only when every part was dropped
    auto parte = [&](size_t i) -> std::u16string_view {
        if (i >= MAX_PARTI) return extra[i - MAX_PARTI];
        return fisse[i].inizio == SIZE_MAX ? std::u16string_view(senza_barre) : call.substr(fisse[i].inizio, fisse[i].lunghezza);
    };
    auto aggiungi = [&](size_t inizio, std::u16string_view p) {
        for (size_t i = 0; i < n; ++i)
            if (parte(i) == p) return;
        if (n < MAX_PARTI) fisse[n] = {inizio, p.size()};
        else extra.push_back(p);
        ++n;
    };
    for (size_t inizio = 0; inizio <= call.size();) {
        size_t fine = call.find(u'/', inizio);
        if (fine == std::u16string_view::npos) fine = call.size();
        const auto p = call.substr(inizio, fine - inizio);
        if (!p.empty() && !suffisso_portatile(p)) aggiungi(inizio, p);
        inizio = fine + 1;
    }
    if (n == 0) {
        for (char16_t c : call)
            if (c != u'/') senza_barre.push_back(c);
        aggiungi(SIZE_MAX, senza_barre);
    }
    // Stable order by length: rounds of increasing length.
    size_t fatti = 0;
    for (size_t lunghezza = 0; fatti < n; ++lunghezza) {
        for (size_t i = 0; i < n; ++i) {
            if (parte(i).size() != lunghezza) continue;
            ++fatti;
            if (const int32_t v = risolvi(parte(i), da_mini); v >= 0) return v;
        }
    }
    return -1;
}

namespace {

// Trimmed, upper-cased call: in the caller's buffer for short ASCII calls (no
// allocation), else in `riserva`.
std::u16string_view normalizza_call(QStringView call, char16_t (&buf)[64], QString& riserva) {
    qsizetype a = 0, b = call.size();
    while (a < b && call[a].isSpace()) ++a;
    while (b > a && call[b - 1].isSpace()) --b;
    const QStringView t = call.sliced(a, b - a);
    if (t.size() <= 64) {
        bool ascii = true;
        for (qsizetype i = 0; i < t.size(); ++i) {
            char16_t c = t[i].unicode();
            if (c >= 0x80) {
                ascii = false;
                break;
            }
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
            buf[i] = c;
        }
        if (ascii) return {buf, static_cast<size_t>(t.size())};
    }
    riserva = t.toString().toUpper().trimmed();
    return vista(riserva);
}

}  // namespace

std::optional<EntitaCty> LettoreCty::country(QStringView call) const {
    char16_t buf[64];
    QString riserva;
    bool da_mini = false;
    const int32_t v = cerca(normalizza_call(call, buf, riserva), da_mini);
    if (v < 0) return std::nullopt;
    return da_mini ? mini().entita[static_cast<size_t>(v)] : m_entita[static_cast<size_t>(v)];
}

QString LettoreCty::iso2(QStringView call) const {
    char16_t buf[64];
    QString riserva;
    bool da_mini = false;
    const int32_t v = cerca(normalizza_call(call, buf, riserva), da_mini);
    if (v < 0) return {};
    return da_mini ? mini().iso[static_cast<size_t>(v)] : m_iso[static_cast<size_t>(v)];
}

// ---- module-wide reader ----

LettoreCty& lettore() {
    static LettoreCty l;
    return l;
}
bool carica(const QStringList& percorsi) { return lettore().carica(percorsi); }
std::optional<EntitaCty> country(const QString& call) { return lettore().country(call); }
QString iso2(const QString& call) { return lettore().iso2(call); }

QString iso2_da_nome(const QString& nome) {
    static const QHash<QString, QString> mappa = [] {
        QHash<QString, QString> m;
        m.reserve(static_cast<qsizetype>(_ISO2.size()));
        for (const auto& v : _ISO2) m.insert(testo(v.nome), testo(v.iso));
        // Debian's edition of the country file spells this entity out in full.
        m.insert(QStringLiteral("United States of America"), QStringLiteral("US"));
        return m;
    }();
    return mappa.value(nome);
}

QStringList percorsi_cty() {
    const QString nome = QStringLiteral("cty.dat");
    const QDir prog(shell().cartella_programma());
    QStringList candidati{
        prog.filePath(nome),
        QDir::cleanPath(prog.filePath(QStringLiteral("../share/adif_zok/") + nome)),
        QDir::current().filePath(nome),
#ifndef Q_OS_WIN
        QStringLiteral("/usr/share/hamradio-files/cty.dat"),
#endif
    };
    QStringList out;
    for (const QString& c : candidati) {
        const QString p = QDir::cleanPath(c);
        if (!out.contains(p)) out << p;
    }
    return out;
}

QString percorso_bandiera(const QString& iso) {
    const QString codice = iso.trimmed().toLower();
    if (codice.size() != 2 || !std::all_of(codice.begin(), codice.end(), [](QChar c) { return c >= u'a' && c <= u'z'; }))
        return {};
    const QString file = codice + QStringLiteral(".png");
    const QString accanto = QDir(shell().cartella_programma()).filePath(QStringLiteral("flags/") + file);
    if (QFileInfo(accanto).isFile()) return accanto;
#ifndef Q_OS_WIN
    const QString sistema = QStringLiteral("/usr/share/flags/countries/16x11/") + file;
    if (QFileInfo(sistema).isFile()) return sistema;
#endif
    return {};
}

}  // namespace zok::cty
