#pragma once
// Runtime-type questions the analytics sender asks of a parameter value.
#include <typeinfo>

class DataTypeUtils {
public:
    static bool CmpType(const std::type_info& orginType, const std::type_info& cmpType);
    // Signed and unsigned 8-, 16-, 32- and 64-bit integers (and long double, our decimal).
    static bool IsNumbericType(const std::type_info& type);
    // double and float.
    static bool IsPrecisionType(const std::type_info& type);
};
