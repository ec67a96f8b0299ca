// Code page 950 conversion: the platform's tables against the system's
// converter (iconv), on the same text, in the same run.
//
// Three texts:
//   - task-file-like lines (about 1 MB): ASCII markup and numbers mixed with
//     Big5 names, statuses and conditions (including 許 功 蓋, whose trail
//     byte is a backslash);
//   - dense Chinese (about 1 MB): every double-byte character that both
//     converters have, over and over, no ASCII;
//   - the same lines' attribute values one call each, as the module converts
//     them: a value read from a file becomes a BSTR (the size asked first,
//     then the conversion, as _bstr_t does) and goes back to a CString
//     through a buffer on the stack (ValuesBack: that way alone); iconv
//     converts each value on its own too (reset, then one call).
// Compare the pairs: X/Tables vs X/Iconv.
#include <windows.h>

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string& Big5Text() {
    static const std::string text = [] {
        const char* words[] = {"台積電", "鴻海", "聯發科", "許功蓋", "觸發商品", "交易條件", "已送出", "執行中",
                               "全部帳號", "追價（檔）", "拆單（數量/筆）", "委託成功", "停損", "市價"};
        std::string t;
        unsigned seed = 12345;
        int line = 0;
        while (t.size() < (1u << 20)) {
            seed = seed * 1103515245u + 12345u;
            t += "<TaskRecord strRuleID='R";
            t += std::to_string(line++);
            t += "' strStatus='";
            t += words[(seed >> 8) % 14];
            t += "' strAccount='9A95-0123456' strTouchProdID='2330' strTouchCond='";
            t += words[(seed >> 12) % 14];
            t += " >= 612.5' strTouchAct='";
            t += words[(seed >> 16) % 14];
            t += words[(seed >> 20) % 14];
            t += "' nSendCount='3' />\n";
        }
        return t;
    }();
    return text;
}

// One conversion by iconv from its initial state, as the anchor of every
// benchmark here; returns the number of bytes written, or SIZE_MAX when iconv
// stops short.
size_t IconvOnce(iconv_t cd, const void* in, size_t nIn, void* out, size_t nOut) {
    char* ip = static_cast<char*>(const_cast<void*>(in));
    char* op = static_cast<char*>(out);
    size_t ol = nOut;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &nIn, &op, &ol) == (size_t)-1 || nIn != 0) return SIZE_MAX;
    return nOut - ol;
}

// Whether iconv maps the pair too (it lacks a few the code page has).
bool IconvTakes(iconv_t cd, const char* pair) {
    char out[8];
    return IconvOnce(cd, pair, 2, out, sizeof out) != SIZE_MAX;
}

const std::string& DenseText() {
    static const std::string text = [] {
        iconv_t cd = iconv_open("UTF-16LE", "CP950");
        std::string all;
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                char pair[2] = {char(lead), char(trail)};
                WCHAR w;
                if (MultiByteToWideChar(950, MB_ERR_INVALID_CHARS, pair, 2, &w, 1) == 1 &&
                    (cd == (iconv_t)-1 || IconvTakes(cd, pair)))
                    all.append(pair, 2);
            }
        if (cd != (iconv_t)-1) iconv_close(cd);
        std::string t;
        while (t.size() < (1u << 20)) t += all;
        return t;
    }();
    return text;
}

// The attribute values of the task-file-like lines.
const std::vector<std::string>& Values() {
    static const std::vector<std::string> values = [] {
        std::vector<std::string> v;
        const std::string& t = Big5Text();
        size_t at = 0;
        while ((at = t.find('\'', at)) != std::string::npos) {
            size_t end = t.find('\'', at + 1);
            if (end == std::string::npos) break;
            v.push_back(t.substr(at + 1, end - at - 1));
            at = end + 1;
        }
        return v;
    }();
    return values;
}

// The two texts decoded, for the encoding benchmarks.
const std::u16string& Wide(const std::string& bytes) {
    static const std::u16string lines = VtAnsiToUtf16(Big5Text().data(), int(Big5Text().size()));
    static const std::u16string dense = VtAnsiToUtf16(DenseText().data(), int(DenseText().size()));
    return &bytes == &Big5Text() ? lines : dense;
}

const std::string& TextArg(const benchmark::State& state) { return state.range(0) == 0 ? Big5Text() : DenseText(); }

void Cp950ToUtf16_Tables(benchmark::State& state) {
    const std::string& in = TextArg(state);
    std::vector<WCHAR> out(in.size() + 1);
    for (auto _ : state) {
        int n = MultiByteToWideChar(950, 0, in.data(), int(in.size()), out.data(), int(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void Cp950ToUtf16_Iconv(benchmark::State& state) {
    const std::string& in = TextArg(state);
    std::vector<WCHAR> out(in.size() + 1);
    iconv_t cd = iconv_open("UTF-16LE", "CP950");
    if (cd == (iconv_t)-1) {
        state.SkipWithError("no CP950 converter");
        return;
    }
    for (auto _ : state) {
        size_t r = IconvOnce(cd, in.data(), in.size(), out.data(), out.size() * sizeof(WCHAR));
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void Utf16ToCp950_Tables(benchmark::State& state) {
    const std::string& bytes = TextArg(state);
    const std::u16string& in = Wide(bytes);
    std::vector<char> out(in.size() * 2 + 1);
    for (auto _ : state) {
        int n = WideCharToMultiByte(950, 0, in.data(), int(in.size()), out.data(), int(out.size()), nullptr, nullptr);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Utf16ToCp950_Iconv(benchmark::State& state) {
    const std::string& bytes = TextArg(state);
    const std::u16string& in = Wide(bytes);
    std::vector<char> out(in.size() * 2 + 1);
    iconv_t cd = iconv_open("CP950", "UTF-16LE");
    if (cd == (iconv_t)-1) {
        state.SkipWithError("no CP950 converter");
        return;
    }
    for (auto _ : state) {
        size_t r = IconvOnce(cd, in.data(), in.size() * sizeof(char16_t), out.data(), out.size());
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The values one call each, there and back: into a BSTR-sized buffer after
// asking the size, then back through a 512-byte buffer on the stack.
void Values_Tables(benchmark::State& state) {
    const std::vector<std::string>& values = Values();
    std::vector<WCHAR> wide(4096);
    char back[512];
    for (auto _ : state) {
        for (const std::string& v : values) {
            if (v.empty()) continue;
            int n = MultiByteToWideChar(CP_ACP, 0, v.data(), int(v.size()), nullptr, 0);
            MultiByteToWideChar(CP_ACP, 0, v.data(), int(v.size()), wide.data(), n);
            int m = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, back, sizeof back, nullptr, nullptr);
            benchmark::DoNotOptimize(m);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

void Values_Iconv(benchmark::State& state) {
    const std::vector<std::string>& values = Values();
    iconv_t there = iconv_open("UTF-16LE", "CP950"), back = iconv_open("CP950", "UTF-16LE");
    if (there == (iconv_t)-1 || back == (iconv_t)-1) {
        state.SkipWithError("no CP950 converter");
        return;
    }
    std::vector<char> wide(8192);
    char bytes[512];
    for (auto _ : state) {
        for (const std::string& v : values) {
            if (v.empty()) continue;
            size_t n = IconvOnce(there, v.data(), v.size(), wide.data(), wide.size());
            size_t r = n == SIZE_MAX ? n : IconvOnce(back, wide.data(), n, bytes, sizeof bytes);
            benchmark::DoNotOptimize(r);
        }
        benchmark::ClobberMemory();
    }
    iconv_close(there);
    iconv_close(back);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

// The way back alone, as a string attribute read from a file reaches a
// CString: the value's UTF-16 into a 512-byte buffer on the stack.
void ValuesBack_Tables(benchmark::State& state) {
    std::vector<std::u16string> wide;
    for (const std::string& v : Values()) wide.push_back(VtAnsiToUtf16(v.data(), int(v.size())));
    char back[512];
    for (auto _ : state) {
        for (const std::u16string& w : wide) {
            if (w.empty()) continue;
            int m = WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), back, sizeof back, nullptr, nullptr);
            benchmark::DoNotOptimize(m);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(wide.size()));
}

void ValuesBack_Iconv(benchmark::State& state) {
    std::vector<std::u16string> wide;
    for (const std::string& v : Values()) wide.push_back(VtAnsiToUtf16(v.data(), int(v.size())));
    iconv_t cd = iconv_open("CP950", "UTF-16LE");
    if (cd == (iconv_t)-1) {
        state.SkipWithError("no CP950 converter");
        return;
    }
    char back[512];
    for (auto _ : state) {
        for (const std::u16string& w : wide) {
            if (w.empty()) continue;
            size_t r = IconvOnce(cd, w.data(), w.size() * 2, back, sizeof back);
            benchmark::DoNotOptimize(r);
        }
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(wide.size()));
}

void TextNames(benchmark::internal::Benchmark* b) { b->ArgName("dense")->Arg(0)->Arg(1); }

}  // namespace

// dense:0 is the task-file-like text, dense:1 the dense Chinese.
BENCHMARK(Cp950ToUtf16_Tables)->Name("Cp950ToUtf16/Tables")->Apply(TextNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(Cp950ToUtf16_Iconv)->Name("Cp950ToUtf16/Iconv")->Apply(TextNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(Utf16ToCp950_Tables)->Name("Utf16ToCp950/Tables")->Apply(TextNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(Utf16ToCp950_Iconv)->Name("Utf16ToCp950/Iconv")->Apply(TextNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(Values_Tables)->Name("Values/Tables")->Unit(benchmark::kMicrosecond);
BENCHMARK(Values_Iconv)->Name("Values/Iconv")->Unit(benchmark::kMicrosecond);
BENCHMARK(ValuesBack_Tables)->Name("ValuesBack/Tables")->Unit(benchmark::kMicrosecond);
BENCHMARK(ValuesBack_Iconv)->Name("ValuesBack/Iconv")->Unit(benchmark::kMicrosecond);
