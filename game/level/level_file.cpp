// The level file: the format check, which changes nothing.
#include "game/level/level_file.h"

#include <algorithm>
#include <set>
#include <utility>

#include "game/core/number_text.h"
#include "game/level/level_objects.h"
#include "game/world/level_map.h"
#include "game/world/level_text.h"

namespace starvane {

namespace {

// Cell coordinates are 16-bit world pixels, so a map side holds at most 655 cells.
constexpr int32_t kMaxMapSide = INT16_MAX / kCell;
// Each picture name of a decal takes up to two slots of the image table,
// which only grows: a bound keeps a level from filling it.
constexpr size_t kMaxDecalPictures = 1000;
// The player's ship needs one actor slot and one body after the level's own.
constexpr int32_t kMaxLevelActors = kMaxActors - 1;
constexpr int32_t kMaxLevelBodies = kMaxBodies - 1;

// Windows-1251, the code page of the level files: 0x80-0xBF; 0xC0-0xFF are
// U+0410-U+044F in order.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Turns the file's bytes into the UTF-8 text that the splitting, the cell test and the messages
// work on. Bytes below 0x80 are copied as they are, so digits, «|» and CR LF survive. 0xC0 becomes
// U+0410, written as D0 90; 0x88 is entry 8 of the table, U+20AC, written as E2 82 AC.
std::string AnsiToUtf8(const std::string &bytes) {
    std::string out;
    out.reserve(bytes.size());
    // The loop variable has to be unsigned: where plain char is signed, a byte such as 0xC0 would
    // be negative, pass the test for 0x80 and be copied unconverted.
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const char16_t u = c >= 0xC0 ? char16_t(0x0410 + (c - 0xC0)) : kCp1251High[c - 0x80];
        if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

// Cuts text at each sep and keeps empty pieces: "a||b" cut at "|" gives "a", "" and "b". Even an
// empty text yields one piece, which is why ParseLevel may read lines[0] at once. sep must not be
// empty, or pos would never advance.
std::vector<std::string> SplitAt(const std::string &text, const std::string &sep) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        const size_t at = text.find(sep, pos);
        if (at == std::string::npos) break;
        out.push_back(text.substr(pos, at - pos));
        pos = at + sep.size();
    }
    out.push_back(text.substr(pos));
    return out;
}

std::string Num(int64_t v) { return std::to_string(v); }

// One character of a map row for a message: the text itself when printable.
std::string CharAt(const std::string &row, size_t i) {
    // The cells before i have passed as digits, so i is the first byte of a character. The loop
    // below adds its continuation bytes, of the form 10xxxxxx, so that the message does not end in
    // half a letter.
    const unsigned char c = static_cast<unsigned char>(row[i]);
    if (c < 0x20 || c == 0x7F) return "управляющий символ с кодом " + Num(c);
    size_t n = 1;
    while (i + n < row.size() && (static_cast<unsigned char>(row[i + n]) & 0xC0) == 0x80) ++n;
    return "знак «" + row.substr(i, n) + "»";
}

bool Fail(LevelError &error, int32_t line, std::string problem) {
    error.line = line;
    error.problem = std::move(problem);
    return false;
}

// In the grid when the square of the corner, by truncating division, is.
bool PatchInGrid(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Division truncates toward zero, so a corner from 1 - kSquare to -1 falls in square 0 and has
    // to be let in; at -kSquare the quotient is already -1.
    return x > -kSquare && y > -kSquare && x / kSquare < w && y / kSquare < h;
}

}  // namespace

// ----------------------------------------------------------------- loader --

bool ParseLevel(const std::string &fileBytes, ParsedLevel &out, LevelError &error) {
    // Both outputs start afresh, so nothing of an earlier call remains. After a failure out may
    // still hold the records read so far and must not be applied.
    out = ParsedLevel{};
    error = LevelError{};
    // Tested on the raw bytes, because the conversion would turn the mark into three ordinary
    // characters in front of the record count. compare clips its range, so a file shorter than
    // three bytes simply differs.
    if (fileBytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return Fail(error, 1,
                    "файл начинается с метки UTF-8 (BOM): уровень пишется в однобайтовой "
                    "кодировке Windows-1251 без метки");
    // Only CR LF separates lines; a lone LF or CR is almost always a file
    // saved with the wrong line ends, so say that rather than what it breaks.
    int32_t line = 1;
    for (size_t i = 0; i < fileBytes.size(); ++i) {
        const char c = fileBytes[i];
        const bool crlf = c == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n';
        if (crlf) {
            ++line;
            // Steps over the LF of the pair, which the next round would otherwise report as a lone
            // one.
            ++i;
        } else if (c == '\n') {
            return Fail(error, line,
                        "строка кончается одиночным LF: строки файла уровня разделяются парой "
                        "CR LF (файл сохранён с переводами строк Unix?)");
        } else if (c == '\r') {
            return Fail(error, line,
                        "одиночный CR без LF: строки файла уровня разделяются парой CR LF");
        }
    }

    const std::vector<std::string> lines = SplitAt(AnsiToUtf8(fileBytes), "\r\n");
    // lines[k] is line k + 1 of the file, so last is also the number of lines after the first.
    const int32_t last = static_cast<int32_t>(lines.size()) - 1;  // L

    int16_t count = 0;
    if (!ParseInt16(lines[0], count) || count < 0)
        return Fail(error, 1,
                    "в первой строке должно стоять число записей (целое от 0 до 32767), а стоит " +
                        QuoteLevelText(lines[0]));
    const int32_t n = count;
    // Map rows begin at index n + 1: with 3 records the file needs lines[4], five lines in all.
    // Past this test the record loop and lines[first] stay within the vector.
    if (last < n + 1)
        return Fail(error, last + 1,
                    "файл кончается раньше карты: объявлено записей " + Num(n) + ", строк после первой " +
                        Num(last) + ", а за записями нужна хотя бы одна строка карты");

    int32_t blocks = 0, lights = 0, actors = 0, bodies = 0;
    // A decal's corner can only be judged against the map size, and the map follows the records,
    // so corners wait here with the line to blame.
    std::vector<std::pair<int32_t, PatchPlace>> patches;
    std::set<std::string> decalNames;
    for (int32_t i = 1; i <= n; ++i) {
        LevelRecord record;
        record.line = i + 1;
        record.fields = SplitAt(lines[size_t(i)], "|");
        const auto &f = record.fields;
        if (f.size() < 3)
            return Fail(error, record.line,
                        "в записи " + Num(int64_t(f.size())) +
                            (f.size() == 1 ? " поле" : " поля") +
                            ", а нужно хотя бы три через «|»: класс|x|y");
        int16_t x = 0, y = 0;
        if (!ParseInt16(f[1], x))
            return Fail(error, record.line,
                        "координата x " + QuoteLevelText(f[1]) + " — не целое число от −32768 до 32767");
        if (!ParseInt16(f[2], y))
            return Fail(error, record.line,
                        "координата y " + QuoteLevelText(f[2]) + " — не целое число от −32768 до 32767");
        record.x = x;
        record.y = y;
        RecordNeeds needs;
        std::string problem;
        if (!CheckObjectRecord(f, needs, problem)) return Fail(error, record.line, problem);
        blocks += needs.blocks;
        lights += needs.lights;
        actors += needs.actors;
        bodies += needs.bodies;
        // The totals are tested after each record, so the error names the record that crosses a
        // limit; reaching a limit exactly is allowed.
        if (lights > kMaxLights)
            return Fail(error, record.line,
                        "слишком много точечных источников света: больше " + Num(kMaxLights));
        if (actors > kMaxLevelActors)
            return Fail(error, record.line,
                        "слишком много действующих объектов: больше " + Num(kMaxLevelActors) +
                            " (ещё одно место нужно кораблю игрока)");
        if (bodies > kMaxLevelBodies)
            return Fail(error, record.line,
                        "слишком много подвижных тел: больше " + Num(kMaxLevelBodies) +
                            " (ещё одно нужно кораблю игрока)");
        // This bound also keeps kMaxBlocks - blocks from being negative when it is cast to size_t
        // for the map's blocks.
        if (blocks > kMaxBlocks)
            return Fail(error, record.line, "слишком много блоков: больше " + Num(kMaxBlocks));
        // Names are copied here before the patches are moved from below. Only distinct ones count:
        // ten records with one picture use one entry.
        for (const PatchPlace &p : needs.patches) decalNames.insert(p.name);
        if (decalNames.size() > kMaxDecalPictures)
            return Fail(error, record.line,
                        "слишком много разных картинок декалей: больше " + Num(int64_t(kMaxDecalPictures)));
        for (auto &p : needs.patches) patches.emplace_back(record.line, std::move(p));
        out.records.push_back(std::move(record));
    }

    // Map rows: lines n + 1 ... L.
    const int32_t first = n + 1;
    // The first row sets the width of the whole map. The clamp keeps a huge length from wrapping
    // when it is narrowed to 32 bits.
    const int32_t w = static_cast<int32_t>(std::min<size_t>(lines[size_t(first)].size(), INT32_MAX));
    const int32_t h = last - n;
    // A CR LF at the very end leaves an empty last piece. If that piece is also the only row, the
    // width test below answers instead, with its own wording.
    if (lines[size_t(last)].empty() && last > first)
        return Fail(error, last + 1,
                    "файл кончается переводом строки: последняя строка карты пуста (уберите CR LF "
                    "после последней строки)");
    if (w == 0)
        return Fail(error, first + 1,
                    last == first ? "карта пуста: за записями нет ни одной клетки (лишний CR LF в конце?)"
                                  : "первая строка карты пуста");
    if (w > kMaxMapSide)
        return Fail(error, first + 1,
                    "карта слишком широкая: " + Num(w) + " клеток, а помещается " + Num(kMaxMapSide));
    if (h > kMaxMapSide)
        return Fail(error, first + 1 + kMaxMapSide,
                    "карта слишком высокая: " + Num(h) + " строк, а помещается " + Num(kMaxMapSide));

    LevelMap &map = out.map;
    map.W = w;
    map.H = h;
    map.TileMap.assign(size_t(w) * size_t(h), 0);
    map.EdgeMask.assign(map.TileMap.size(), 0);
    map.Visited.assign(map.TileMap.size(), 0);
    for (int32_t row = 0; row < h; ++row) {
        const std::string &text = lines[size_t(first + row)];
        const int32_t lineNo = first + row + 1;
        // The length counts UTF-8 bytes, so "0Ж" passes for a width of 3, but its second character
        // then fails the digit test. Characters beyond w are ignored unchecked.
        if (text.size() < size_t(w))
            return Fail(error, lineNo,
                        "строка карты короче первой: " + Num(int64_t(text.size())) + " знаков, а нужно не меньше " +
                            Num(w));
        for (int32_t col = 0; col < w; ++col) {
            const char c = text[size_t(col)];
            if (c < '0' || c > '4')
                return Fail(error, lineNo,
                            CharAt(text, size_t(col)) + " в столбце " + Num(col + 1) +
                                " карты: клетки карты — только цифры от 0 до 4");
            map.TileMap[map.Index(col, row)] = static_cast<uint8_t>(c - '0');
        }
    }
    // A separate pass, because ComputeEdgeMask is given the whole map: the tiles are all stored
    // before the first mask is computed.
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col)
            map.EdgeMask[map.Index(col, row)] = ComputeEdgeMask(map, col, row);

    MergeDrawRects(map, out.drawRects, kMaxDrawRects);
    if (out.drawRects.size() > size_t(kMaxDrawRects))
        return Fail(error, first + 1,
                    "карта слишком пёстрая: она даёт больше " + Num(kMaxDrawRects) +
                        " прямоугольников отрисовки");
    // The map may take only what the records left of the table: if it held 100 blocks and the
    // records used 30, the map could add 70.
    MergeSolidRects(map, out.mapBlocks, size_t(kMaxBlocks - blocks));
    if (out.mapBlocks.size() > size_t(kMaxBlocks - blocks))
        return Fail(error, first + 1,
                    "слишком много блоков: записи дают " + Num(blocks) + ", а с твёрдыми областями карты "
                    "выходит больше " + Num(kMaxBlocks));

    for (const auto &[lineNo, p] : patches) {
        // PlaceAt returns 32-bit corners while SpawnPatch rounds them to 16 bits, hence the range
        // test before the grid test. With kSquare at 400 and w = 10 the x limit in the message is
        // 3999; from w = 82 on it is the 16-bit limit, 32767.
        if (p.x < INT16_MIN || p.x > INT16_MAX || p.y < INT16_MIN || p.y > INT16_MAX ||
            !PatchInGrid(p.x, p.y, w, h))
            return Fail(error, lineNo,
                        "декаль " + QuoteLevelText(p.name) + " с левым верхним углом (" + Num(p.x) + ", " + Num(p.y) +
                            ") лежит вне сетки карты: угол должен быть от −399 до " +
                            Num(std::min<int64_t>(int64_t(kSquare) * w - 1, INT16_MAX)) + " по x и до " +
                            Num(std::min<int64_t>(int64_t(kSquare) * h - 1, INT16_MAX)) + " по y");
    }
    return true;
}

// The line is named only when it is above 0. The closing full stop is added here, so problem texts
// carry none.
std::string LevelErrorMessage(const std::string &path, const LevelError &error) {
    std::string text = "Не удалось загрузить уровень «" + path + "»";
    if (error.line > 0) text += ", строка " + Num(error.line);
    return text + ": " + error.problem + ".";
}

}  // namespace starvane
