/*
 * Converts between the indices the settings store and the values the port uses. Fixed lists give
 * the position of each value; index lookups fail to -1, and value lookups fall back to fixed
 * defaults. FromSettings and StoreInto copy the six indices to and from Settings. ReadBackIndices
 * rebuilds them from the port's current settings.
 */
#include "remote/serial_settings.h"

#include <array>

namespace vyr {

namespace {

// A value's position in its list is its stored index, so reordering or inserting entries changes
// the meaning of saved settings.
constexpr std::array<int, 9> kBaudRates = {1200, 2400, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
constexpr std::array<int, 4> kDataBits = {5, 6, 7, 8};
constexpr std::array<int, 5> kParities = {kParityNone, kParityOdd, kParityEven, kParityMark, kParitySpace};
constexpr std::array<int, 3> kStopBits = {kStopBitsOne, kStopBitsOneAndHalf, kStopBitsTwo};
constexpr std::array<int, 3> kHandshakes = {kHandshakeOff, kHandshakeSoftware, kHandshakeHardware};

template <std::size_t N>
int ValueAt(const std::array<int, N>& list, int index) {
    // An index outside the list, negative or too large, gives -1.
    return index >= 0 && static_cast<std::size_t>(index) < N ? list[static_cast<std::size_t>(index)] : -1;
}

template <std::size_t N>
int IndexOf(const std::array<int, N>& list, int value, int fallback) {
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i] == value) return static_cast<int>(i);
    }
    return fallback;
}

}  // namespace

SerialLineIndices SerialLineIndices::FromSettings(const Settings& settings) {
    return {settings.COM_PORT_INDEX, settings.BAUD_RATE_INDEX, settings.DATA_BITS_INDEX,
            settings.PARITY_INDEX,   settings.STOP_BITS_INDEX,  settings.HAND_SHAKE_INDEX};
}

void SerialLineIndices::StoreInto(Settings& settings) const {
    settings.COM_PORT_INDEX = port;
    settings.BAUD_RATE_INDEX = baudRate;
    settings.DATA_BITS_INDEX = dataBits;
    settings.PARITY_INDEX = parity;
    settings.STOP_BITS_INDEX = stopBits;
    settings.HAND_SHAKE_INDEX = handshake;
}

int BaudRateOfIndex(int index) { return ValueAt(kBaudRates, index); }
int DataBitsOfIndex(int index) { return ValueAt(kDataBits, index); }
int ParityOfIndex(int index) { return ValueAt(kParities, index); }
int StopBitsOfIndex(int index) { return ValueAt(kStopBits, index); }
int HandshakeOfIndex(int index) { return ValueAt(kHandshakes, index); }

// The fallbacks are positions in the lists above: 2 is 9600 baud, 3 is 8 data bits, 0 is no
// parity, 0 is one stop bit and 2 is hardware handshaking.
int IndexOfBaudRate(int baudRate) { return IndexOf(kBaudRates, baudRate, 2); }
int IndexOfDataBits(int dataBits) { return IndexOf(kDataBits, dataBits, 3); }
int IndexOfParity(int parity) { return IndexOf(kParities, parity, 0); }
int IndexOfStopBits(int stopBits) { return IndexOf(kStopBits, stopBits, 0); }
int IndexOfHandshake(int handshake) { return IndexOf(kHandshakes, handshake, 2); }

// Any index works: 0 gives "COM1", and -1 gives "COM0".
std::string ComPortName(int index) { return "COM" + std::to_string(index + 1); }

int ComPortIndex(const std::string& name) {
    // Only the names for indices 0..3 are recognised, so "COM5" gives -1.
    for (int index = 0; index < 4; ++index) {
        if (name == ComPortName(index)) return index;
    }
    return -1;
}

SerialLineIndices ReadBackIndices(const SerialPort& port, const std::string& portName) {
    return {ComPortIndex(portName),
            IndexOfBaudRate(port.GetBaudRate()),
            IndexOfDataBits(port.GetDataBits()),
            IndexOfParity(port.GetParity()),
            IndexOfStopBits(port.GetStopBits()),
            IndexOfHandshake(port.GetHandshaking())};
}

}  // namespace vyr
