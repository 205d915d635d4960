// Text: fonts found by fontconfig, glyphs rendered by FreeType, code page 936 strings laid out and drawn.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include "cp936.h"
#include "gdi_internal.h"

namespace gdi {

namespace {

// ---- code page 936 characters ----
struct Ch {
    char32_t cp;
    int pos;  // byte offset
    int len;  // 1 or 2 bytes
};

// Caches each conversion in a table with 65536 entries for byte pairs and 256 for single bytes;
// 0xFFFFFFFF marks an entry not filled yet. A conversion that yields anything but exactly one code
// point is stored as '?'.
char32_t decodeUnit(const unsigned char* p, int len) {
    static std::vector<char32_t>* table = new std::vector<char32_t>(65536 + 256, 0xFFFFFFFFu);
    // Single bytes sit at 65536 + byte so they never collide with a pair: the pair 0xB0 0xA1 uses
    // key 0xB0A1.
    size_t key = len == 1 ? 65536 + p[0] : (size_t(p[0]) << 8 | p[1]);
    char32_t& slot = (*table)[key];
    if (slot == 0xFFFFFFFFu) {
        std::u32string u = cp936_to_utf32(std::string_view(reinterpret_cast<const char*>(p), size_t(len)));
        slot = u.size() == 1 ? u[0] : U'?';
    }
    return slot;
}

// Splits the bytes into characters, each with its byte offset and length. Null or non-positive
// lengths give an empty result.
std::vector<Ch> decode(const char* s, int n) {
    std::vector<Ch> out;
    if (!s || n <= 0) return out;
    out.reserve(size_t(n));
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    for (int i = 0; i < n;) {
        unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back({c, i, 1});
            ++i;
        } else if (IsCp936Lead(c) && i + 1 < n && p[i + 1] >= 0x40 && p[i + 1] != 0x7F && p[i + 1] != 0xFF) {
            out.push_back({decodeUnit(p + i, 2), i, 2});
            i += 2;
        } else {
            // Of the lone high bytes, only 0x80 is converted; every other one becomes '?', still
            // one byte long.
            out.push_back({c == 0x80 ? decodeUnit(p + i, 1) : U'?', i, 1});
            ++i;
        }
    }
    return out;
}

// ---- font files ----
struct FaceInfo {
    // Owned by the file cache of FontSystem, so it is never closed here.
    FT_Face face = nullptr;
    bool bold = false;    // the file's own weight is bold
    bool italic = false;  // the file's own slant is italic or oblique
};

// A process-wide cache: one FreeType library, fontconfig, the faces opened per file and index, and
// the match found for each family and style. Faces are never closed.
struct FontSystem {
    FT_Library lib = nullptr;
    bool fcOk = false;
    std::map<std::pair<std::string, int>, FT_Face> files;
    std::map<std::string, FaceInfo> matches;  // "family|bold|italic"

    FontSystem() {
        // If FreeType fails to start, lib stays null and open and match then return no faces.
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        fcOk = FcInit() == FcTrue;
        // FcFini is registered only when FcInit succeeded.
        if (fcOk) std::atexit([] { FcFini(); });  // fontconfig's own caches go with the process
    }

    // Failures are cached as null too, so a bad file is tried only once; a face with neither
    // outlines nor bitmap sizes counts as a failure.
    FT_Face open(const std::string& path, int index) {
        auto key = std::make_pair(path, index);
        auto it = files.find(key);
        if (it != files.end()) return it->second;
        FT_Face f = nullptr;
        if (lib && FT_New_Face(lib, path.c_str(), index, &f) != 0) f = nullptr;
        if (f && !FT_IS_SCALABLE(f) && f->num_fixed_sizes == 0) {
            FT_Done_Face(f);
            f = nullptr;
        }
        files[key] = f;
        return f;
    }

    // The font fontconfig offers for a family (its best match when the family is not installed).
    FaceInfo match(const std::string& family, bool bold, bool italic) {
        // Example: family "Foo", bold, not italic gives the key "Foo|bn".
        std::string key = family + (bold ? "|b" : "|r") + (italic ? "i" : "n");
        auto it = matches.find(key);
        if (it != matches.end()) return it->second;
        FaceInfo info;
        if (fcOk && lib) {
            FcPattern* pat = FcPatternCreate();
            FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            // Only scalable fonts are asked for.
            FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
            // fontconfig needs both substitution steps before FcFontMatch.
            FcConfigSubstitute(nullptr, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult res;
            FcPattern* m = FcFontMatch(nullptr, pat, &res);
            if (m) {
                FcChar8* file = nullptr;
                int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
                if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) {
                    FcPatternGetInteger(m, FC_INDEX, 0, &index);
                    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
                    FcPatternGetInteger(m, FC_SLANT, 0, &slant);
                    info.face = open(reinterpret_cast<const char*>(file), index);
                    // fontconfig reports the asked weight and slant when it wants them synthesised.
                    FcBool embolden = FcFalse;
                    FcMatrix* matrix = nullptr;
                    FcPatternGetBool(m, FC_EMBOLDEN, 0, &embolden);
                    bool sheared = FcPatternGetMatrix(m, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix &&
                                   matrix->xy != 0;
                    // A face counts as bold or italic only when that style is its own; a style
                    // fontconfig would synthesise, shown by embolden or a shearing matrix, leaves
                    // the flag false so that realize synthesises it.
                    info.bold = weight >= FC_WEIGHT_DEMIBOLD && !embolden;
                    info.italic = slant != FC_SLANT_ROMAN && !sheared;
                }
                FcPatternDestroy(m);
            }
            FcPatternDestroy(pat);
        }
        // A failed match is cached as well, as an empty FaceInfo.
        matches[key] = info;
        return info;
    }
};

// Created on first use and never destroyed.
FontSystem& fonts() {
    static FontSystem* fs = new FontSystem();
    return *fs;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The installed family that stands for a face name the programs ask for (UTF-8).
std::string mapFamily(const std::string& utf8) {
    static const std::pair<const char*, const char*> table[] = {
        {"宋体", "AR PL UMing CN"},          {"新宋体", "AR PL UMing CN"},
        {"simsun", "AR PL UMing CN"},        {"nsimsun", "AR PL UMing CN"},
        {"楷体_gb2312", "AR PL UKai CN"},    {"楷体", "AR PL UKai CN"},
        {"kaiti", "AR PL UKai CN"},          {"kaiti_gb2312", "AR PL UKai CN"},
        {"幼圆", "WenQuanYi Zen Hei"},       {"youyuan", "WenQuanYi Zen Hei"},
        {"黑体", "WenQuanYi Zen Hei"},       {"simhei", "WenQuanYi Zen Hei"},
        {"system", "DejaVu Sans"},           {"ms sans serif", "DejaVu Sans"},
        {"ms shell dlg", "DejaVu Sans"},     {"ms shell dlg 2", "DejaVu Sans"},
        {"microsoft sans serif", "DejaVu Sans"}, {"tahoma", "DejaVu Sans"},
        {"arial", "DejaVu Sans"},            {"courier", "DejaVu Sans Mono"},
        {"courier new", "DejaVu Sans Mono"}, {"fixedsys", "DejaVu Sans Mono"},
        {"terminal", "DejaVu Sans Mono"},    {"times new roman", "DejaVu Serif"},
    };
    // Lowercased ASCII, trailing spaces and one leading '@' are removed before the lookup; an
    // empty name gets the default sans face, and a name not in the table goes to fontconfig
    // unchanged, in its original case.
    std::string key = lowerAscii(utf8);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (!key.empty() && key[0] == '@') key.erase(0, 1);
    if (key.empty()) return "DejaVu Sans";
    for (const auto& [from, to] : table)
        if (key == from) return to;
    return utf8;
}

// Faces tried, in order, for a character the requested face lacks.
const char* const kFallbacks[] = {"AR PL UMing CN", "WenQuanYi Zen Hei", "DejaVu Sans"};

// cov holds w*h coverage bytes from 0 to 255; adv is the pen advance in whole pixels.
struct Glyph {
    int left = 0, top = 0, w = 0, h = 0;  // bitmap placement: left of pen, top above the baseline
    int adv = 0;
    std::vector<uint8_t> cov;
};

}  // namespace

// One LOGFONT realised: a chain of faces tried character by character, metrics in pixels, and
// caches for character lookup and rendered glyphs.
struct RealFont {
    // Each synth flag is set when the LOGFONT asks for a style this member's file lacks.
    struct Member {
        FT_Face face;
        bool synthBold;
        bool synthItalic;
    };
    // The first member is the match for the requested family; then come the fallbacks, with no
    // face listed twice.
    std::vector<Member> chain;
    int ppem = 12;     // em height in whole pixels (embedded bitmaps are chosen by it)
    long ppem64 = 768; // em height in 1/64 pixels (a cell height may ask for a fractional em)
    // These defaults stay when no face could be found at all.
    int ascent = 10, descent = 2, height = 12, intLeading = 0, extLeading = 0;
    int aveWidth = 6, maxWidth = 12, weight = FW_NORMAL;
    bool underline = false, strike = false, italic = false;
    // ulTop is measured downward from the baseline; strikeTop is negative, above the baseline.
    int ulTop = 1, ulThick = 1, strikeTop = 4;
    BYTE charset = DEFAULT_CHARSET;
    // Maps a code point to a chain index and glyph index; -1 means the chain is empty.
    std::unordered_map<char32_t, std::pair<int, FT_UInt>> cmap;
    // Keyed by (chain index << 32) | glyph index.
    std::unordered_map<uint64_t, Glyph> glyphs;

    // Uses the first member that has a glyph for cp; if none has one, member 0's glyph 0 is used.
    // Misses are cached as well.
    std::pair<int, FT_UInt> resolve(char32_t cp) {
        auto it = cmap.find(cp);
        if (it != cmap.end()) return it->second;
        std::pair<int, FT_UInt> r{-1, 0};
        for (size_t i = 0; i < chain.size(); ++i) {
            FT_UInt gi = FT_Get_Char_Index(chain[i].face, FT_ULong(cp));
            if (gi) {
                r = {int(i), gi};
                break;
            }
        }
        if (r.first < 0 && !chain.empty()) r = {0, 0};
        cmap[cp] = r;
        return r;
    }

    // A returned reference lasts only until a later call clears the cache, so each glyph must be
    // used before the next one is asked for.
    const Glyph& glyph(char32_t cp) {
        static const Glyph empty;
        if (cp < 0x20 || cp == 0x7F) return empty;  // control characters take no room
        auto [mi, gi] = resolve(cp);
        if (mi < 0) return empty;
        uint64_t key = (uint64_t(mi) << 32) | gi;
        auto it = glyphs.find(key);
        if (it != glyphs.end()) return it->second;
        // Past 8192 entries the whole cache is dropped rather than trimmed.
        if (glyphs.size() > 8192) glyphs.clear();
        Glyph g;
        const Member& m = chain[size_t(mi)];
        FT_Face f = m.face;
        if (FT_IS_SCALABLE(f)) {
            // Faces are shared between realisations of different sizes, so the size is set again
            // before every load; at 72 dpi one point is one pixel, and ppem64 is already in 26.6
            // units.
            FT_Set_Char_Size(f, 0, FT_F26Dot6(ppem64), 72, 72);
        } else if (f->num_fixed_sizes > 0) {
            // A bitmap-only face uses the strike whose height is nearest ppem.
            int best = 0;
            for (int s = 1; s < f->num_fixed_sizes; ++s)
                if (std::abs(f->available_sizes[s].height - ppem) < std::abs(f->available_sizes[best].height - ppem))
                    best = s;
            FT_Select_Size(f, best);
        }
        // A slanted style is made from outlines; embedded bitmaps cannot be slanted.
        FT_Int32 flags = m.synthItalic ? FT_LOAD_NO_BITMAP : FT_LOAD_DEFAULT;
        if (FT_Load_Glyph(f, gi, flags) == 0) {
            FT_GlyphSlot slot = f->glyph;
            if (m.synthItalic && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
            if (m.synthBold) FT_GlyphSlot_Embolden(slot);
            // Bitmap glyphs are used as loaded; outlines are rendered to 8-bit grey first.
            if (slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = slot->bitmap;
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.w = int(bm.width);
                g.h = int(bm.rows);
                g.cov.assign(size_t(g.w) * g.h, 0);
                for (int y = 0; y < g.h; ++y) {
                    const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
                    for (int x = 0; x < g.w; ++x) {
                        unsigned v = 0;
                        switch (bm.pixel_mode) {
                        // Each pixel mode is scaled to 0-255: mono bits give 0 or 255, 2-bit
                        // levels times 85 (3 gives 255), 4-bit levels times 17, grey by its number
                        // of levels, and colour bitmaps use their alpha.
                        case FT_PIXEL_MODE_MONO: v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0; break;
                        case FT_PIXEL_MODE_GRAY:
                            v = bm.num_grays > 1 ? row[x] * 255u / unsigned(bm.num_grays - 1) : row[x];
                            break;
                        case FT_PIXEL_MODE_GRAY2: v = ((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85u; break;
                        case FT_PIXEL_MODE_GRAY4: v = ((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17u; break;
                        case FT_PIXEL_MODE_BGRA: v = row[x * 4 + 3]; break;
                        default: v = 0;
                        }
                        g.cov[size_t(y) * g.w + x] = uint8_t(v > 255 ? 255 : v);
                    }
                }
            }
            // The 26.6 advance is rounded to the nearest pixel: 620/64 = 9.69, and (620 + 32) >> 6
            // gives 10.
            g.adv = int((slot->advance.x + 32) >> 6);
        }
        // A glyph that failed to load is still cached, as empty with advance 0.
        return glyphs.emplace(key, std::move(g)).first->second;
    }

    int advance(char32_t cp) { return glyph(cp).adv; }
};

namespace {

// Builds the face chain, then scales the first face's metrics to the requested height.
std::shared_ptr<RealFont> realize(const LOGFONTA& lf) {
    FontSystem& fs = fonts();
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    // Without a face name the character set decides, as the font mapper does: Chinese text gets Song.
    std::string family = face.empty() && lf.lfCharSet == GB2312_CHARSET ? std::string("AR PL UMing CN")
                                                                         : mapFamily(cp936_to_utf8(face));
    // FW_SEMIBOLD and heavier count as bold.
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    auto rf = std::make_shared<RealFont>();
    // A missing face or one already in the chain is skipped; the synth flags are set where the
    // file lacks the requested style.
    auto add = [&](const std::string& fam) {
        FaceInfo fi = fs.match(fam, bold, italic);
        if (!fi.face) return;
        for (const auto& m : rf->chain)
            if (m.face == fi.face) return;
        rf->chain.push_back({fi.face, bold && !fi.bold, italic && !fi.italic});
    };
    add(family);
    for (const char* fb : kFallbacks) add(fb);
    rf->weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    rf->underline = lf.lfUnderline != 0;
    rf->strike = lf.lfStrikeOut != 0;
    rf->italic = italic;
    rf->charset = lf.lfCharSet;
    if (rf->chain.empty()) return rf;  // no fonts at all: metrics stay at their defaults, nothing is drawn

    FT_Face f = rf->chain[0].face;
    double upem = f->units_per_EM > 0 ? f->units_per_EM : 1000;
    // The face's ascender and descender are replaced by the OS/2 Windows metrics when the table is
    // valid and they are non-zero.
    double asc = f->ascender, desc = -double(f->descender), gap = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF &&
                                                                           os2->usWinAscent + os2->usWinDescent > 0) {
        asc = os2->usWinAscent;
        desc = os2->usWinDescent;
    }
    // The line gap is the hhea line height beyond ascent plus descent, never negative; it becomes
    // the external leading.
    if (auto* hh = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA)))
        gap = std::max(0.0, double(hh->Ascender - hh->Descender + hh->Line_Gap) - (asc + desc));
    // For a bitmap-only face this always works out to 80 percent of the em for the ascent and 20
    // percent for the descent.
    if (!FT_IS_SCALABLE(f) && f->num_fixed_sizes > 0) {
        asc = f->available_sizes[0].height * 0.8 * upem / f->available_sizes[0].height;
        desc = upem - asc;
    }
    // A negative height is the em height; a positive one the cell (ascent + descent), which it then
    // is exactly.
    LONG cell = std::min<LONG>(lf.lfHeight, 1000);
    double em = lf.lfHeight < 0 ? std::min<double>(-double(lf.lfHeight), 1000) : lf.lfHeight > 0 ? cell * upem / (asc + desc) : 12;
    if (em < 1) em = 1;
    rf->ppem64 = std::max(64L, std::lround(em * 64));
    rf->ppem = clampi(int(std::lround(em)), 1, 1000);
    double sc = rf->ppem64 / 64.0 / upem;
    rf->ascent = int(std::lround(asc * sc));
    // For a positive height the descent takes what is left of the cell, so height equals lfHeight:
    // with ascent 13, lfHeight 16 gives descent 3.
    rf->descent = lf.lfHeight > 0 ? std::max(0, int(cell) - rf->ascent) : int(std::lround(desc * sc));
    rf->height = rf->ascent + rf->descent;
    // Internal leading is the part of the cell above the em, never negative.
    rf->intLeading = std::max(0, rf->height - rf->ppem);
    rf->extLeading = int(std::lround(gap * sc));
    double avg = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2)); os2 && os2->xAvgCharWidth > 0)
        avg = os2->xAvgCharWidth;
    // The OS/2 average width is used when present; otherwise the advance of 'x'.
    rf->aveWidth = avg > 0 ? std::max(1, int(std::lround(avg * sc))) : std::max(1, rf->advance(U'x'));
    rf->maxWidth = std::max(rf->aveWidth, int(std::lround(f->max_advance_width * sc)));
    // Synthetic emboldening widens glyphs, so both widths gain a pixel.
    if (rf->chain[0].synthBold) {
        rf->aveWidth += 1;
        rf->maxWidth += 1;
    }
    // FreeType gives the underline position as negative below the baseline, so it is negated;
    // without one, a tenth of the em is used.
    double ulPos = f->underline_position != 0 ? -f->underline_position : upem / 10.0;
    rf->ulThick = std::max(1, int(std::lround(f->underline_thickness * sc)));
    // The underline is centred on its position and kept between 1 and descent - thickness.
    rf->ulTop = clampi(int(std::lround(ulPos * sc - rf->ulThick / 2.0)), 1, std::max(1, rf->descent - rf->ulThick));
    // The strike-out sits 30 percent of the ascent above the baseline, at least 1 pixel.
    rf->strikeTop = -std::max(1, int(std::lround(rf->ascent * 0.3)));
    return rf;
}

// Uses the DC's font or, failing that, the stock SYSTEM_FONT. Fonts whose keys match share one
// realisation held by weak_ptr; once every holder is gone the entry expires and the next request
// builds a new one.
RealFont& fontFor(DC* dc) {
    Font* f = fontOf(dc->st.font);
    if (!f) f = fontOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    if (!f->real) {
        // Fonts with the same description share one realisation (and glyph cache).
        static auto* shared = new std::map<std::string, std::weak_ptr<RealFont>>();
        const LOGFONTA& lf = f->lf;
        // The key holds the lowercased face name, height, bold flag, italic, underline, strike-out
        // and exact weight.
        std::string key = lowerAscii(std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE))) + "|" +
                          std::to_string(lf.lfHeight) + "|" + std::to_string(lf.lfWeight >= FW_SEMIBOLD) + "|" +
                          std::to_string(lf.lfItalic != 0) + "|" + std::to_string(lf.lfUnderline != 0) + "|" +
                          std::to_string(lf.lfStrikeOut != 0) + "|" + std::to_string(lf.lfWeight);
        auto it = shared->find(key);
        if (it != shared->end()) f->real = it->second.lock();
        if (!f->real) {
            f->real = realize(lf);
            (*shared)[key] = f->real;
        }
    }
    return *f->real;
}

// Blend one glyph's coverage in the text colour at pen position x, baseline y (surface coordinates).
void drawGlyph(Target& t, const Glyph& g, int x, int y, uint32_t color) {
    // gx, gy is the glyph bitmap's top-left; the loops cover only its part inside the target's
    // clip.
    int gx = x + g.left, gy = y - g.top;
    int x0 = std::max(gx, int(t.clip.left)), x1 = std::min(gx + g.w, int(t.clip.right));
    int y0 = std::max(gy, int(t.clip.top)), y1 = std::min(gy + g.h, int(t.clip.bottom));
    for (int yy = y0; yy < y1; ++yy) {
        const uint8_t* c = &g.cov[size_t(yy - gy) * g.w];
        for (int xx = x0; xx < x1; ++xx) {
            // Coverage is the blend amount; zero-coverage pixels are skipped.
            unsigned a = c[xx - gx];
            if (a) blendPixel(t, xx, yy, color, a);
        }
    }
}

// Width of characters [from, to), with tabs expanded from tabOrigin when tabWidth > 0.
int runWidth(RealFont& rf, const std::vector<Ch>& cs, size_t from, size_t to, int startX = 0, int tabWidth = 0) {
    // Tab stops are multiples of tabWidth counted from x = 0, with x starting at startX. Example:
    // tabWidth 48 at x 50 moves to 96.
    int x = startX;
    for (size_t i = from; i < to; ++i) {
        if (cs[i].cp == U'\t' && tabWidth > 0) x = (x / tabWidth + 1) * tabWidth;
        else x += rf.advance(cs[i].cp);
    }
    return x - startX;
}

// underline may be shorter than chars; runs from ExtTextOutA leave it empty.
struct Run {
    std::vector<Ch> chars;
    std::vector<bool> underline;  // prefix underlines (DrawText)
};

// Draw a run at pen x, cell top y (surface coordinates); tabs expand from tabOrigin.
void drawRun(Target& t, RealFont& rf, const Run& run, int x, int top, uint32_t color, const INT* dx, int tabOrigin,
             int tabWidth) {
    int baseline = top + rf.ascent;
    int startX = x;
    for (size_t i = 0; i < run.chars.size(); ++i) {
        const Ch& c = run.chars[i];
        int adv;
        // dx is indexed by each character's byte offset, so a double-byte character takes its
        // first byte's entry. Example tab: origin 10, width 48, x 70 gives (60/48 + 1)*48 - 60 =
        // 36.
        if (dx) adv = dx[c.pos];
        else if (c.cp == U'\t' && tabWidth > 0) adv = ((x - tabOrigin) / tabWidth + 1) * tabWidth - (x - tabOrigin);
        else adv = rf.advance(c.cp);
        const Glyph& g = rf.glyph(c.cp);
        // Tabs and glyphs without coverage are not drawn but still advance the pen.
        if (c.cp != U'\t' && !g.cov.empty()) drawGlyph(t, g, x, baseline, color);
        if (i < run.underline.size() && run.underline[i])
            fillRectPx(t, RECT{x, baseline + rf.ulTop, x + adv, baseline + rf.ulTop + rf.ulThick}, color);
        x += adv;
    }
    // The font's underline and strike-out span the whole run, from startX to the final pen
    // position.
    if (rf.underline) fillRectPx(t, RECT{startX, baseline + rf.ulTop, x, baseline + rf.ulTop + rf.ulThick}, color);
    if (rf.strike) fillRectPx(t, RECT{startX, baseline + rf.strikeTop, x, baseline + rf.strikeTop + rf.ulThick}, color);
}

// A negative count means the string is nul-terminated.
int lenOf(const char* s, int c) {
    if (!s) return 0;
    return c < 0 ? int(std::strlen(s)) : c;
}

bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}
// Characters that never start a line (closing punctuation) or never end one (opening punctuation).
bool noLineStart(char32_t c) {
    static const char32_t s[] = U"，。、！？；：）」』》】〕〉”’,.!?;:)]}%";
    for (const char32_t* p = s; *p; ++p)
        if (*p == c) return true;
    return false;
}
bool noLineEnd(char32_t c) {
    static const char32_t s[] = U"（「『《【〔〈“‘([{";
    for (const char32_t* p = s; *p; ++p)
        if (*p == c) return true;
    return false;
}
// May a line break fall between a and b?
bool breakBetween(char32_t a, char32_t b) {
    // After a space a break is allowed unless another space follows; punctuation rules come next,
    // and otherwise a break needs a CJK character on at least one side. Example: 'a','b' gives no
    // break.
    if (a == U' ') return b != U' ';
    if (noLineStart(b) || noLineEnd(a)) return false;
    return isCjk(a) || isCjk(b);
}

}  // namespace

// Scaled metrics come from the realisation; the remaining fields are fixed values.
void textMetrics(DC* dc, TEXTMETRICA& tm) {
    RealFont& rf = fontFor(dc);
    tm = TEXTMETRICA{};
    tm.tmHeight = rf.height;
    tm.tmAscent = rf.ascent;
    tm.tmDescent = rf.descent;
    tm.tmInternalLeading = rf.intLeading;
    tm.tmExternalLeading = rf.extLeading;
    tm.tmAveCharWidth = rf.aveWidth;
    tm.tmMaxCharWidth = rf.maxWidth;
    tm.tmWeight = rf.weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = rf.italic ? 1 : 0;
    tm.tmUnderlined = rf.underline ? 1 : 0;
    tm.tmStruckOut = rf.strike ? 1 : 0;
    tm.tmPitchAndFamily = TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE;  // the bit means variable pitch
    // DEFAULT_CHARSET is reported as GB2312_CHARSET.
    tm.tmCharSet = rf.charset == DEFAULT_CHARSET ? GB2312_CHARSET : rf.charset;
}

}  // namespace gdi

using namespace gdi;

BOOL GetTextMetricsA(HDC h, LPTEXTMETRICA tm) {
    std::lock_guard<std::recursive_mutex> g(lock());
    DC* dc = dcOf(h);
    if (!dc || !tm) return FALSE;
    textMetrics(dc, *tm);
    return TRUE;
}

// The extent is the plain sum of advances, without tab expansion; cy is the font's cell height.
BOOL GetTextExtentPoint32A(HDC h, LPCSTR s, int c, LPSIZE sz) {
    std::lock_guard<std::recursive_mutex> g(lock());
    DC* dc = dcOf(h);
    if (!dc || !sz || c < 0 || (c > 0 && !s)) return FALSE;
    RealFont& rf = fontFor(dc);
    auto cs = decode(s, c);
    sz->cx = runWidth(rf, cs, 0, cs.size());
    sz->cy = rf.height;
    return TRUE;
}

// dx gets the running width at each byte, both bytes of a pair sharing the pair's value, and fit
// counts bytes, not characters. Example: advances 6, 6, 12 (one pair), maxExtent 20 give dx 6, 12,
// 24, 24 and fit 2.
BOOL GetTextExtentExPointA(HDC h, LPCSTR s, int c, int maxExtent, LPINT fit, LPINT dx, LPSIZE sz) {
    std::lock_guard<std::recursive_mutex> g(lock());
    DC* dc = dcOf(h);
    if (!dc || c < 0 || (c > 0 && !s)) return FALSE;
    RealFont& rf = fontFor(dc);
    auto cs = decode(s, c);
    int x = 0, nfit = 0;
    bool fitting = true;
    for (const Ch& ch : cs) {
        x += rf.advance(ch.cp);
        // Once a character overflows, later ones never count as fitting again.
        if (fitting && maxExtent >= 0 && x > maxExtent) fitting = false;
        if (fitting) nfit = ch.pos + ch.len;
        if (dx)
            for (int k = 0; k < ch.len; ++k) dx[ch.pos + k] = x;
    }
    if (fit) *fit = maxExtent < 0 ? c : nfit;
    if (sz) *sz = SIZE{x, rf.height};
    return TRUE;
}

// With no buffer, the length plus the terminator is returned; otherwise at most c - 1 bytes are
// copied, nul-terminated, and their count returned.
int GetTextFaceA(HDC h, int c, LPSTR name) {
    GDI_LOCK;
    DC* dc = dcOf(h);
    if (!dc) return 0;
    Font* f = fontOf(dc->st.font);
    const char* face = f ? f->lf.lfFaceName : "System";
    int n = int(strnlen(face, LF_FACESIZE));
    if (!name) return n + 1;
    if (c <= 0) return 0;
    int k = std::min(n, c - 1);
    std::memcpy(name, face, size_t(k));
    name[k] = 0;
    return k;
}

BOOL ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT c, const INT* lpDx) {
    std::lock_guard<std::recursive_mutex> g(lock());
    DC* dc = dcOf(h);
    Target t;
    if (!target(dc, t)) return FALSE;
    if (c > 0 && !s) return FALSE;
    RealFont& rf = fontFor(dc);
    Run run;
    run.chars = decode(s, int(c));
    int64_t sum = 0;
    // lpDx entries are read at each character's byte offset, as drawRun reads them.
    for (const Ch& ch : run.chars) sum += lpDx ? lpDx[ch.pos] : rf.advance(ch.cp);
    int width = lim(sum);
    width = lim(width);
    x = lim(x);
    y = lim(y);
    UINT align = dc->st.align;
    // With TA_UPDATECP the x and y arguments are replaced by the DC's current position.
    if (align & TA_UPDATECP) {
        x = dc->st.cur.x;
        y = dc->st.cur.y;
    }
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, so centring is tested by equality before TA_RIGHT.
    if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
    else if (align & TA_RIGHT) left = x - width;
    int top = y;
    // TA_BASELINE likewise contains the TA_BOTTOM bit and is tested first.
    if ((align & TA_BASELINE) == TA_BASELINE) top = y - rf.ascent;
    else if (align & TA_BOTTOM) top = y - rf.height;
    RECT srect{0, 0, 0, 0};
    if (rc) srect = devRect(t, rc->left, rc->top, rc->right, rc->bottom);
    uint32_t bk = px(dc->st.bk);
    // ETO_OPAQUE fills the rectangle before ETO_CLIPPED narrows the clip, so the fill is not cut
    // by the text.
    if (rc && (options & ETO_OPAQUE)) fillRectPx(t, srect, bk);
    if (rc && (options & ETO_CLIPPED)) clipTo(t, srect);
    // An opaque background mode fills the text cell only when ETO_OPAQUE has not already filled
    // the rectangle.
    if (dc->st.bkMode == OPAQUE && !(rc && (options & ETO_OPAQUE)))
        fillRectPx(t, devRect(t, left, top, int64_t(left) + width, int64_t(top) + rf.height), bk);
    RECT at = devRect(t, left, top, left, top);
    // A tab width of 0 means tabs here are not expanded.
    drawRun(t, rf, run, at.left, at.top, px(dc->st.text), lpDx, at.left, 0);
    if (align & TA_UPDATECP) {
        // Centred text leaves the current position where it was; right-aligned text moves it left
        // by the width, other text moves it right.
        if ((align & TA_CENTER) == TA_CENTER) {
        } else if (align & TA_RIGHT) {
            dc->st.cur.x = x - width;
        } else {
            dc->st.cur.x = x + width;
        }
    }
    done(t);
    return TRUE;
}

// A negative count is refused here, although ExtTextOutA takes an unsigned count.
BOOL TextOutA(HDC h, int x, int y, LPCSTR s, int c) {
    if (c < 0) return FALSE;
    return ExtTextOutA(h, x, y, 0, nullptr, s, UINT(c), nullptr);
}

int DrawTextA(HDC h, LPCSTR text, int cch, LPRECT rc, UINT fmt) {
    std::lock_guard<std::recursive_mutex> g(lock());
    DC* dc = dcOf(h);
    if (!dc || !rc) return 0;
    RECT box{lim(rc->left), lim(rc->top), lim(rc->right), lim(rc->bottom)};
    RealFont& rf = fontFor(dc);
    int n = lenOf(text, cch);
    std::vector<Ch> all = decode(text, n);

    // Prefix characters: "&x" underlines x, "&&" is one ampersand.
    Run src;
    // "&x" keeps x and underlines it, "&&" gives one plain '&', and a lone '&' at the end is
    // dropped. Example: "&File" gives "File" with F underlined.
    bool prefixes = !(fmt & DT_NOPREFIX);
    for (size_t i = 0; i < all.size(); ++i) {
        if (prefixes && all[i].cp == U'&') {
            if (i + 1 >= all.size()) break;
            ++i;
            src.chars.push_back(all[i]);
            // DT_HIDEPREFIX still removes the '&' but leaves nothing underlined.
            src.underline.push_back(all[i].cp != U'&' && !(fmt & DT_HIDEPREFIX));
            continue;
        }
        src.chars.push_back(all[i]);
        src.underline.push_back(false);
    }
    // Every character not underlined becomes a space, so only the underlines show.
    if (fmt & DT_PREFIXONLY) {
        for (size_t i = 0; i < src.chars.size(); ++i)
            if (!src.underline[i]) src.chars[i].cp = U' ';
    }

    bool single = (fmt & DT_SINGLELINE) != 0;
    bool wrap = (fmt & DT_WORDBREAK) && !single;
    int maxW = lim(int64_t(box.right) - box.left);
    // Tab stops are every 8 average widths: aveWidth 7 gives 56.
    int tabW = (fmt & DT_EXPANDTABS) ? 8 * rf.aveWidth : 0;
    int lineH = rf.height + ((fmt & DT_EXTERNALLEADING) ? rf.extLeading : 0);

    // Lines as [from, to) ranges of src.
    std::vector<std::pair<size_t, size_t>> lines;
    size_t i = 0, nch = src.chars.size();
    std::vector<Ch> visible;
    while (true) {
        size_t start = i;
        size_t end = i;
        // One line holds the whole text; the CR and LF it contains are dropped later when the runs
        // are built.
        if (single) {
            // Line breaks do not break a single line; they are not drawn.
            end = nch;
            i = nch;
        } else {
            while (end < nch && src.chars[end].cp != U'\n' && src.chars[end].cp != U'\r') ++end;
            i = end;
            if (i < nch) {
                if (src.chars[i].cp == U'\r' && i + 1 < nch && src.chars[i + 1].cp == U'\n') i += 2;
                else ++i;
            }
        }
        if (wrap) {
            // Fill lines greedily; break at spaces and between CJK characters.
            size_t ls = start;
            while (true) {
                int x = 0;
                size_t k = ls, lastBreak = SIZE_MAX;
                for (; k < end; ++k) {
                    // lastBreak is the latest position before k where breakBetween allows a break.
                    if (k > ls && breakBetween(src.chars[k - 1].cp, src.chars[k].cp)) lastBreak = k;
                    int adv = src.chars[k].cp == U'\t' && tabW > 0 ? ((x / tabW + 1) * tabW - x)
                                                                   : rf.advance(src.chars[k].cp);
                    // Only a character after the line's first, and not a space, can overflow;
                    // spaces may hang past the edge. With no break point and no DT_EDITCONTROL the
                    // word simply runs on past maxW.
                    if (x + adv > maxW && k > ls && src.chars[k].cp != U' ') {
                        size_t cut = lastBreak != SIZE_MAX ? lastBreak : ((fmt & DT_EDITCONTROL) ? k : SIZE_MAX);
                        if (cut != SIZE_MAX) break;
                    }
                    x += adv;
                }
                if (k >= end) {
                    lines.push_back({ls, end});
                    break;
                }
                // If the loop stopped early, a recorded break wins; otherwise the line is cut at
                // the overflowing character.
                size_t cut = lastBreak != SIZE_MAX ? lastBreak : k;
                size_t lineEnd = cut;
                while (lineEnd > ls && src.chars[lineEnd - 1].cp == U' ') --lineEnd;  // spaces at a break vanish
                lines.push_back({ls, lineEnd});
                ls = cut;
                while (ls < end && src.chars[ls].cp == U' ') ++ls;
                if (ls >= end) break;
            }
        } else {
            lines.push_back({start, end});
        }
        // A break at the very end of the text leaves i at nch, so a trailing newline adds no empty
        // line.
        if (i >= nch) break;
    }
    if (lines.empty()) lines.push_back({0, 0});

    // Build each line's visible run (CR/LF dropped, ellipsis applied).
    std::vector<Run> runs;
    std::vector<int> widths;
    int widest = 0;
    // All three ellipsis styles trim from the line's end.
    bool ellipsis = (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
    for (auto [a, b] : lines) {
        Run r;
        for (size_t k = a; k < b; ++k) {
            if (src.chars[k].cp == U'\r' || src.chars[k].cp == U'\n') continue;
            r.chars.push_back(src.chars[k]);
            r.underline.push_back(src.underline[k]);
        }
        int w = runWidth(rf, r.chars, 0, r.chars.size(), 0, tabW);
        if (ellipsis && w > maxW) {
            // Characters are removed until the text plus three dots fits: maxW 50 with dots 9
            // trims to at most 41.
            int dots = 3 * rf.advance(U'.');
            while (!r.chars.empty() && runWidth(rf, r.chars, 0, r.chars.size(), 0, tabW) + dots > maxW) {
                r.chars.pop_back();
                r.underline.pop_back();
            }
            for (int k = 0; k < 3; ++k) {
                // The dots get byte offset 0; offsets matter only for dx, which DrawTextA never
                // passes.
                r.chars.push_back({U'.', 0, 1});
                r.underline.push_back(false);
            }
            w = runWidth(rf, r.chars, 0, r.chars.size(), 0, tabW);
        }
        widest = std::max(widest, w);
        widths.push_back(w);
        runs.push_back(std::move(r));
    }
    int total = lineH * int(runs.size());
    int top = box.top;
    // Vertical centring and bottom alignment apply only to a single line.
    if (single) {
        if (fmt & DT_VCENTER) top = box.top + (box.bottom - box.top - lineH) / 2;
        else if (fmt & DT_BOTTOM) top = box.bottom - lineH;
    }

    // Only measures: the right and bottom edges are set and the height returned, with nothing
    // drawn; an empty string gives zero width.
    if (fmt & DT_CALCRECT) {
        if (runs.size() == 1 && widths[0] == 0 && n == 0) {
            rc->right = box.left;
        } else {
            rc->right = box.left + widest;
        }
        rc->bottom = box.top + total;
        return total;
    }

    Target t;
    if (!target(dc, t)) return 0;
    RECT srect = devRect(t, box.left, box.top, box.right, box.bottom);
    // Drawing is confined to the box unless DT_NOCLIP is set.
    if (!(fmt & DT_NOCLIP)) clipTo(t, srect);
    uint32_t color = px(dc->st.text), bk = px(dc->st.bk);
    for (size_t k = 0; k < runs.size(); ++k) {
        int w = widths[k];
        int x = box.left;
        // Centring uses the box width maxW, not the widest line.
        if (fmt & DT_CENTER) x = box.left + (maxW - w) / 2;
        else if (fmt & DT_RIGHT) x = box.right - w;
        int y = top + int(k) * lineH;
        if (dc->st.bkMode == OPAQUE) fillRectPx(t, devRect(t, x, y, int64_t(x) + w, int64_t(y) + lineH), bk);
        RECT at = devRect(t, x, y, x, y);
        drawRun(t, rf, runs[k], at.left, at.top, color, nullptr, at.left, tabW);
    }
    done(t);
    // The result includes any vertical offset, so it reaches from the box top to the bottom of the
    // last line.
    return (top - box.top) + total;
}
