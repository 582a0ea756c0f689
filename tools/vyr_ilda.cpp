// vyr-ilda: looks into ILDA files the way the player reads them.
//
//   vyr-ilda info FILE...   headers, frames, points and format codes per file
//   vyr-ilda dump FILE      every kept frame and point as text
//
// Exit status: 0 when every file loaded, 1 when one did not, 2 on usage errors.
// The reader's log lines go to standard error.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/log.h"
#include "content/ilda_reader.h"

namespace {

// Status 1 is kept once any file of an info run fails, while status 2 ends the run before any file
// is read.
constexpr int kLoaded = 0;
constexpr int kNotLoaded = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: vyr-ilda info FILE...\n"
    "       vyr-ilda dump FILE\n"
    "       vyr-ilda --help | --version\n"
    "  info     per file: the headers read, the frames kept, the points and the format codes met\n"
    "  dump     every kept frame and point of FILE as text\n"
    "Exit status: 0 when every file loaded, 1 when one did not, 2 on usage errors.\n"
    "See vyr-ilda(1).\n";

int Usage() {
    std::fputs(kUsageText, stderr);
    return kUsage;
}

// Reads each of the count names separately; a file that fails is reported as not loaded and the
// loop goes on, so the other files are still printed and only the status records the failure.
int Info(int count, char** files) {
    int status = kLoaded;
    for (int k = 0; k < count; ++k) {
        const std::string name = files[k];
        std::unique_ptr<vyr::FrameSequence> sequence;
        vyr::IldaReadStats stats;
        // A zero return means the file was not loaded, and sequence is not touched in that case.
        if (vyr::DoReadILDAFile(name, sequence, &stats) == 0) {
            std::printf("%s: not loaded\n", name.c_str());
            status = kNotLoaded;
            continue;
        }
        std::uint64_t points = 0;
        // Points are summed in 64 bits over all kept frames.
        for (const vyr::Frame& frame : sequence->Frames()) points += frame.Size();
        std::string formats;
        // Each index of sectionsByFormat is a format code, and only codes met at least once are
        // listed: counts of 3 at index 0 and 1 at index 5 print "0 (3), 5 (1)".
        for (std::size_t code = 0; code < stats.sectionsByFormat.size(); ++code) {
            if (stats.sectionsByFormat[code] == 0) continue;
            if (!formats.empty()) formats += ", ";
            formats += std::to_string(code) + " (" + std::to_string(stats.sectionsByFormat[code]) + ")";
        }
        std::printf("%s\n", name.c_str());
        std::printf("  headers %llu\n", static_cast<unsigned long long>(stats.headersRead));
        std::printf("  frames  %zu\n", sequence->Size());
        std::printf("  points  %llu\n", static_cast<unsigned long long>(points));
        std::printf("  formats %s\n", formats.empty() ? "none" : formats.c_str());
        if (stats.paletteEntries != 0)
            std::printf("  palette entries %llu\n", static_cast<unsigned long long>(stats.paletteEntries));
        // The end reason is checked in order: an end marker first, then a non-negative
        // unknownFormat, and otherwise the reader ran out of file.
        std::printf("  end     %s\n", stats.endMarker ? "end marker"
                                      : stats.unknownFormat >= 0 ? "unknown format code"
                                                                 : "end of file");
    }
    return status;
}

// Unlike Info, no stats are gathered and nothing is printed when the file fails; only exit status
// 1 tells.
int Dump(const std::string& name) {
    std::unique_ptr<vyr::FrameSequence> sequence;
    if (vyr::DoReadILDAFile(name, sequence) == 0) return kNotLoaded;
    std::printf("frames %d\n", static_cast<int>(sequence->frameCount));
    std::size_t index = 0;
    for (const vyr::Frame& frame : sequence->Frames()) {
        std::printf("frame %zu format %u number %d points %zu head %u\n", index++,
                    static_cast<unsigned>(frame.formatCode), static_cast<int>(frame.frameNumber), frame.Size(),
                    static_cast<unsigned>(frame.scannerHead));
        // Colour columns are printed only for frames the reader marks as true colour; other frames
        // give four columns per point.
        const bool trueColor = frame.IsTrueColor();
        for (const vyr::Point& p : frame.Points()) {
            if (trueColor) {
                std::printf("%d %d %d %u %u %u %u\n", p.x, p.y, p.z, static_cast<unsigned>(p.status),
                            static_cast<unsigned>(p.r), static_cast<unsigned>(p.g), static_cast<unsigned>(p.b));
            } else {
                std::printf("%d %d %d %u\n", p.x, p.y, p.z, static_cast<unsigned>(p.status));
            }
        }
    }
    return kLoaded;
}

}  // namespace

int main(int argc, char** argv) {
    // Echoing the log to standard error keeps the reader's messages out of the standard output
    // that info and dump write.
    vyr::Log::Instance().SetEcho(stderr);
    if (argc < 2) return Usage();
    const std::string_view command = argv[1];
    // Asked for, the usage text goes to standard output with status 0; after a usage error the
    // same text goes to standard error with status 2.
    if (command == "--help") {
        std::fputs(kUsageText, stdout);
        return kLoaded;
    }
    if (command == "--version") {
        std::printf("vyr-ilda %s\n", VYR_VERSION);
        return kLoaded;
    }
    // Any other word starting with a dash is an unknown option; a lone "-" is not, and falls
    // through to the usage text at the end.
    if (command.size() > 1 && command.front() == '-') {
        std::fprintf(stderr, "vyr-ilda: unknown option %s (see vyr-ilda --help)\n", argv[1]);
        return kUsage;
    }
    if (command == "info") {
        // info needs at least one file name.
        if (argc < 3) return Usage();
        return Info(argc - 2, argv + 2);
    }
    if (command == "dump") {
        // dump takes exactly one file, so extra names are a usage error.
        if (argc != 3) return Usage();
        return Dump(argv[2]);
    }
    return Usage();
}
