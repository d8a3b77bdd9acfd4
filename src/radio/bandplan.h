#pragma once
// The IARU Region 1 band plan (the mode suggested for a frequency) and the
// table of ADIF bands with their frequency ranges and default frequencies.

#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace zok {

// One band-plan segment: start kHz included, end kHz excluded.
struct SegmentoBandplan {
    int inizio_khz;
    int fine_khz;
    std::string_view modo;
};

// One ADIF band: name (lower case), inclusive range in MHz, default frequency.
struct BandaAdif {
    std::string_view nome;
    double min_mhz;
    double max_mhz;
    std::string_view freq;  // written into QSO freq fields as it stands
};

extern const std::array<SegmentoBandplan, 55> SEGMENTI;
extern const std::array<BandaAdif, 26> BANDE;  // LIMITI and FREQ_BAND in one table

// The band-plan mode ("CW", "RTTY", "FT8", "LSB", "USB", "FM") for a frequency
// in Hz; an FT8 segment wins over the segment it lies in. No segment: no value.
std::optional<QString> modo_da_bandplan(double freq_hz);

// The lower-case ADIF band whose range (ends included) holds the frequency in
// MHz; the text form is trimmed and read with a decimal point only. Anything
// that is not a number, or lies outside every band, gives empty text.
QString _banda_da_freq(double freq_mhz);
QString _banda_da_freq(const QString& freq_mhz);

// The default frequency text of a band name in any case, blanks ignored;
// empty text for a name not in the table.
QString _freq_da_banda(const QString& banda);

// True for an empty band, the placeholder "infm", or a name not in the table
// (case and surrounding blanks ignored).
bool _banda_non_valida(const QString& banda);

}  // namespace zok
