#pragma once
// The version file of this run, parsed: filled once by the patch routine at start-up and read by
// the event popups (the event list) and the contents downloader (the content records). Every
// member starts unset at each app start. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Kestrova::Util::Patcher {

// One downloadable content item of the content list.
struct KVDLCInfo {
    int32_t nID = 0;
    uint64_t fileSize = 0;
    std::string contentsLanguage;  // upper-case language code, "EN"
    std::string checksum;          // compared as text only
    std::string downloadURL;
};

class KVPatchDataContainer {
public:
    static inline std::optional<nlohmann::json> _joAppInfo;
    static inline std::optional<nlohmann::json> _joCdnListData;
    static inline std::optional<std::vector<nlohmann::json>> _joEventListData;
    static inline std::optional<std::vector<KVDLCInfo>> _lstDLCInfo;
    static inline std::string _strAppNotice;
    static inline int64_t _nAppVersion = 1;

    static const std::optional<nlohmann::json>& joAppInfo() { return _joAppInfo; }
    static void joAppInfo(nlohmann::json v) { _joAppInfo = std::move(v); }
    static const std::optional<nlohmann::json>& joCdnListData() { return _joCdnListData; }
    static void joCdnListData(nlohmann::json v) { _joCdnListData = std::move(v); }
    static const std::optional<std::vector<nlohmann::json>>& joEventListData() { return _joEventListData; }
    static void joEventListData(std::vector<nlohmann::json> v) { _joEventListData = std::move(v); }
    static const std::optional<std::vector<KVDLCInfo>>& lstDLCInfo() { return _lstDLCInfo; }
    static void lstDLCInfo(std::vector<KVDLCInfo> v) { _lstDLCInfo = std::move(v); }
    static const std::string& strAppNotice() { return _strAppNotice; }
    static void strAppNotice(std::string v) { _strAppNotice = std::move(v); }
    static int64_t nAppVersion() { return _nAppVersion; }
    static void nAppVersion(int64_t v) { _nAppVersion = v; }

    static bool isValidPatchData() {
        return _joAppInfo.has_value() && _joCdnListData.has_value() && _joEventListData.has_value();
    }
    // Back to the start-of-run values (a new engine, tests).
    static void Reset() {
        _joAppInfo.reset();
        _joCdnListData.reset();
        _joEventListData.reset();
        _lstDLCInfo.reset();
        _strAppNotice.clear();
        _nAppVersion = 1;
    }
};

}  // namespace Kestrova::Util::Patcher
