#pragma once
// The libraries that read what a JPEG or PNG photo does not need (HEIC, WebP, the EXIF
// orientation, colour profiles), loaded only while a parent's photo is being read: libheif alone
// brings four video codecs with it, which no scene of the game uses. Each group is opened by the
// first lease and closed when the last one goes (engine/core/SharedLibraries.h); a group that
// cannot be loaded turns off only what it reads, logged once.
#include <lcms2.h>
#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include "engine/core/SharedLibraries.h"

namespace game::photos {

#define PP_HEIF_FUNCTIONS(X)                              \
    X(heif, heif_context_alloc)                           \
    X(heif, heif_context_free)                            \
    X(heif, heif_context_read_from_memory_without_copy)   \
    X(heif, heif_context_get_primary_image_handle)        \
    X(heif, heif_image_handle_get_width)                  \
    X(heif, heif_image_handle_get_height)                 \
    X(heif, heif_image_handle_get_color_profile_type)     \
    X(heif, heif_image_handle_get_raw_color_profile_size) \
    X(heif, heif_image_handle_get_raw_color_profile)      \
    X(heif, heif_image_handle_release)                    \
    X(heif, heif_decode_image)                            \
    X(heif, heif_image_get_plane_readonly)                \
    X(heif, heif_image_get_width)                         \
    X(heif, heif_image_get_height)                        \
    X(heif, heif_image_release)

// WebPDemux(), WebPGetFeatures() and WebPInitDecoderConfig() are inline wrappers of these.
#define PP_WEBP_FUNCTIONS(X)                \
    X(webp, WebPGetFeaturesInternal)        \
    X(webp, WebPInitDecoderConfigInternal)  \
    X(webp, WebPDecode)                     \
    X(webp, WebPFreeDecBuffer)              \
    X(demux, WebPDemuxInternal)             \
    X(demux, WebPDemuxGetChunk)             \
    X(demux, WebPDemuxReleaseChunkIterator) \
    X(demux, WebPDemuxGetFrame)             \
    X(demux, WebPDemuxReleaseIterator)      \
    X(demux, WebPDemuxDelete)

#define PP_EXIF_FUNCTIONS(X)          \
    X(exif, exif_data_new)            \
    X(exif, exif_data_set_option)     \
    X(exif, exif_data_load_data)      \
    X(exif, exif_content_get_entry)   \
    X(exif, exif_data_get_byte_order) \
    X(exif, exif_get_short)           \
    X(exif, exif_data_unref)

#define PP_LCMS_FUNCTIONS(X)       \
    X(lcms, cmsSetLogErrorHandler) \
    X(lcms, cmsOpenProfileFromMem) \
    X(lcms, cmsGetColorSpace)      \
    X(lcms, cmsCreate_sRGBProfile) \
    X(lcms, cmsCreateTransform)    \
    X(lcms, cmsDoTransform)        \
    X(lcms, cmsDeleteTransform)    \
    X(lcms, cmsCloseProfile)

struct HeifLib {
    PP_HEIF_FUNCTIONS(ENG_LIB_POINTER)
};
struct WebpLib {
    PP_WEBP_FUNCTIONS(ENG_LIB_POINTER)
};
struct ExifLib {
    PP_EXIF_FUNCTIONS(ENG_LIB_POINTER)
};
struct LcmsLib {
    PP_LCMS_FUNCTIONS(ENG_LIB_POINTER)
};

// HEIC pictures.
eng::LibraryGroup<HeifLib>& heifLib();
// WebP pictures (the decoder and the container's reader).
eng::LibraryGroup<WebpLib>& webpLib();
// The EXIF orientation of any format.
eng::LibraryGroup<ExifLib>& exifLib();
// Colour profiles to sRGB.
eng::LibraryGroup<LcmsLib>& lcmsLib();

// Whether a lease on any of the groups is held now.
bool photoLibrariesLeased();

}  // namespace game::photos
