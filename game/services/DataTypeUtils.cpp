/*
 * Classifies and compares runtime type descriptors by exact match; conversions and sizes play no
 * part.
 */
#include "game/services/DataTypeUtils.h"

#include <cstdint>

bool DataTypeUtils::CmpType(const std::type_info& orginType, const std::type_info& cmpType) {
    return orginType == cmpType;
}

bool DataTypeUtils::IsNumbericType(const std::type_info& t) {
    // int64_t may be an alias of long, so long long is listed as well; float and double belong to
    // IsPrecisionType, while long double counts here.
    return t == typeid(int64_t) || t == typeid(uint64_t) || t == typeid(int32_t) || t == typeid(uint32_t) ||
           t == typeid(int8_t) || t == typeid(uint8_t) || t == typeid(int16_t) || t == typeid(uint16_t) ||
           t == typeid(long long) || t == typeid(unsigned long long) || t == typeid(long double);
}

bool DataTypeUtils::IsPrecisionType(const std::type_info& t) { return t == typeid(double) || t == typeid(float); }
