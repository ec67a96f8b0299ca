// Code page 950 conversion: the platform's tables against the system's
// converter (iconv), on the same text, in the same run.
//
// The text is about 1 MB of task-file-like lines: ASCII markup and numbers
// mixed with Big5 names, statuses and conditions (including 許 功 蓋, whose
// trail byte is a backslash). Compare the pairs:
//   Cp950ToUtf16/Tables vs Cp950ToUtf16/Iconv
//   Utf16ToCp950/Tables vs Utf16ToCp950/Iconv
#include <windows.h>

#include <benchmark/benchmark.h>
#include <iconv.h>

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

const std::u16string& Utf16Text() {
    static const std::u16string text = VtAnsiToUtf16(Big5Text().data(), int(Big5Text().size()));
    return text;
}

void Cp950ToUtf16_Tables(benchmark::State& state) {
    const std::string& in = Big5Text();
    std::vector<WCHAR> out(in.size() + 1);
    for (auto _ : state) {
        int n = MultiByteToWideChar(950, 0, in.data(), int(in.size()), out.data(), int(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void Cp950ToUtf16_Iconv(benchmark::State& state) {
    std::string in = Big5Text();
    std::vector<WCHAR> out(in.size() + 1);
    iconv_t cd = iconv_open("UTF-16LE", "CP950");
    if (cd == (iconv_t)-1) {
        state.SkipWithError("no CP950 converter");
        return;
    }
    for (auto _ : state) {
        char* ip = in.data();
        char* op = reinterpret_cast<char*>(out.data());
        size_t il = in.size(), ol = out.size() * sizeof(WCHAR);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void Utf16ToCp950_Tables(benchmark::State& state) {
    const std::u16string& in = Utf16Text();
    std::vector<char> out(in.size() * 2 + 1);
    for (auto _ : state) {
        int n = WideCharToMultiByte(950, 0, in.data(), int(in.size()), out.data(), int(out.size()), nullptr, nullptr);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Big5Text().size()));
}

void Utf16ToCp950_Iconv(benchmark::State& state) {
    std::u16string in = Utf16Text();
    std::vector<char> out(in.size() * 2 + 1);
    iconv_t cd = iconv_open("CP950", "UTF-16LE");
    if (cd == (iconv_t)-1) {
        state.SkipWithError("no CP950 converter");
        return;
    }
    for (auto _ : state) {
        char* ip = reinterpret_cast<char*>(in.data());
        char* op = out.data();
        size_t il = in.size() * sizeof(char16_t), ol = out.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Big5Text().size()));
}

}  // namespace

BENCHMARK(Cp950ToUtf16_Tables)->Name("Cp950ToUtf16/Tables")->Unit(benchmark::kMicrosecond);
BENCHMARK(Cp950ToUtf16_Iconv)->Name("Cp950ToUtf16/Iconv")->Unit(benchmark::kMicrosecond);
BENCHMARK(Utf16ToCp950_Tables)->Name("Utf16ToCp950/Tables")->Unit(benchmark::kMicrosecond);
BENCHMARK(Utf16ToCp950_Iconv)->Name("Utf16ToCp950/Iconv")->Unit(benchmark::kMicrosecond);
