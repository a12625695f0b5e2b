/*
 * Reads a JSON description of a Windows system into TOsFacts and prints what the first-run logic
 * derives from it. FactFields maps each accepted member name to a setter built by Number, Text or
 * Flag. The setter checks the JSON type and range, stores the value through a member pointer and
 * throws std::invalid_argument naming what it expected. ReadFactsFile turns that into a
 * runtime_error naming the file and the member. Members absent from the file are left as a
 * default-constructed TOsFacts holds them.
 */
#include "inspect/FirstRunCommand.h"

#include "inspect/JsonOutput.h"
#include "platform/OsFacts.h"
#include "settings/FirstRun.h"
#include "settings/OsQueries.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>

namespace zz {

namespace {

using nlohmann::json;
using TSetter = std::function<void(TOsFacts&, const json&)>;

template <typename T> TSetter Number(T TOsFacts::*Field) {
    return [Field](TOsFacts& Facts, const json& Value) {
        // Negative and fractional numbers fail is_number_unsigned. The limit is checked on the
        // 64-bit value before narrowing, so with T = std::uint8_t, 256 fails with "an integer from
        // 0 to 255" instead of wrapping to 0.
        if (!Value.is_number_unsigned() ||
            Value.get<std::uint64_t>() > std::numeric_limits<T>::max())
            throw std::invalid_argument("an integer from 0 to " +
                                        std::to_string(std::numeric_limits<T>::max()));
        Facts.*Field = static_cast<T>(Value.get<std::uint64_t>());
    };
}

TSetter Text(std::string TOsFacts::*Field) {
    return [Field](TOsFacts& Facts, const json& Value) {
        if (!Value.is_string())
            throw std::invalid_argument("a string");
        Facts.*Field = Value.get<std::string>();
    };
}

TSetter Flag(bool TOsFacts::*Field) {
    return [Field](TOsFacts& Facts, const json& Value) {
        if (!Value.is_boolean())
            throw std::invalid_argument("true or false");
        Facts.*Field = Value.get<bool>();
    };
}

const std::map<std::string, TSetter, std::less<>> FactFields{
    {"PlatformId", Number(&TOsFacts::PlatformId)},
    {"MajorVersion", Number(&TOsFacts::MajorVersion)},
    {"MinorVersion", Number(&TOsFacts::MinorVersion)},
    {"CSDVersion", Text(&TOsFacts::CSDVersion)},
    {"Kernel32Version", Number(&TOsFacts::Kernel32Version)},
    {"ExtendedOk", Flag(&TOsFacts::ExtendedOk)},
    {"ProductType", Number(&TOsFacts::ProductType)},
    {"SuiteMask", Number(&TOsFacts::SuiteMask)},
    {"RegistryProductType", Text(&TOsFacts::RegistryProductType)},
    {"RegistryCSDVersion", Number(&TOsFacts::RegistryCSDVersion)},
};

// Throws std::runtime_error for a file that cannot be read, is not a JSON object, or has an
// unknown member or a value out of its field's range.
TOsFacts ReadFactsFile(const std::string& FileName) {
    std::ifstream In(FileName, std::ios::binary);
    if (!In)
        throw std::runtime_error("Cannot read facts file " + FileName);
    // Parsing without exceptions yields a discarded value for malformed JSON, which is not an
    // object. Syntax errors therefore end in the same message.
    const json Document = json::parse(In, nullptr, false);
    if (!Document.is_object())
        throw std::runtime_error(FileName + " does not hold a JSON object");
    TOsFacts Facts;
    for (const auto& [Name, Value] : Document.items()) {
        const auto Field = FactFields.find(Name);
        if (Field == FactFields.end())
            throw std::runtime_error(FileName + ": unknown fact \"" + Name + "\"");
        try {
            Field->second(Facts, Value);
        } catch (const std::invalid_argument& Expected) {
            throw std::runtime_error(FileName + ": \"" + Name + "\" must be " + Expected.what());
        }
    }
    return Facts;
}

} // namespace

int InspectFirstRun(const TCommandLine& Args) {
    const TOsFacts Facts = ReadFactsFile(Args.Required("facts"));
    TJson Document;
    Document["family"] = QueryOsFamily(Facts);
    Document["productType"] = QueryOsProductType(Facts);
    TJson Keys = TJson::array();
    // Keys are printed in the order DefaultAlertOptionKeys returns them.
    for (const auto Key : DefaultAlertOptionKeys(Facts))
        Keys.push_back(std::string(Key));
    Document["keys"] = Keys;
    PrintJson(Document);
    return 0;
}

} // namespace zz
