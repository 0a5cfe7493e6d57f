// The names of the settings kinds, as the code-generation file and the reports print them.
#include <zhost/settings.hpp>

namespace zorva::host {

// Maps a settings kind to the spelling of its own enumerator, one string literal a case, so the
// pointer stays valid for the whole run and is not to be freed. With no default in the switch,
// compilers that check enum switches can warn of an enumerator left out.
const char* kindName(ssParamRecKind kind) {
    switch (kind) {
        case SSWRITE_VALUE_STR:
            return "SSWRITE_VALUE_STR";
        case SSWRITE_VALUE_QSTR:
            return "SSWRITE_VALUE_QSTR";
        case SSWRITE_VALUE_VECT_STR:
            return "SSWRITE_VALUE_VECT_STR";
        case SSWRITE_VALUE_NUM:
            return "SSWRITE_VALUE_NUM";
        case SSWRITE_VALUE_VECT:
            return "SSWRITE_VALUE_VECT";
        case SSWRITE_VALUE_2DMAT:
            return "SSWRITE_VALUE_2DMAT";
        case SSWRITE_VALUE_DTYPE_NUM:
            return "SSWRITE_VALUE_DTYPE_NUM";
        case SSWRITE_VALUE_DTYPE_VECT:
            return "SSWRITE_VALUE_DTYPE_VECT";
        case SSWRITE_VALUE_DTYPE_2DMAT:
            return "SSWRITE_VALUE_DTYPE_2DMAT";
        case SSWRITE_VALUE_DTYPE_ML_VECT:
            return "SSWRITE_VALUE_DTYPE_ML_VECT";
        case SSWRITE_VALUE_DTYPE_ML_2DMAT:
            return "SSWRITE_VALUE_DTYPE_ML_2DMAT";
    }
    // Reached by a value outside the cases, such as an integer cast to the enum.
    return "?";
}

}  // namespace zorva::host
