/*
 * Tests the conversions between list positions in the serial settings and line values (baud rate,
 * data bits, parity, stop bits, handshake), plus COM port names. Each XOfIndex returns -1 outside
 * its list, and each IndexOfX maps an unknown value to a fixed fallback index. ReadBackIndices
 * reads a port's current line values as indices, and StoreInto writes them into Settings.
 */
#include "remote/serial_settings.h"

#include <gtest/gtest.h>

#include "platform/null/serial_port_null.h"

namespace vyr {
namespace {

TEST(SerialSettings, EveryIndexMapsToItsValueAndBack) {
    const int bauds[] = {1200, 2400, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
    // Nine baud rates in ascending order; index and value must round-trip both ways.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(BaudRateOfIndex(i), bauds[i]);
        EXPECT_EQ(IndexOfBaudRate(bauds[i]), i);
    }
    for (int i = 0; i < 4; ++i) {
        // Data bits run 5 to 8, so the index is the bit count minus 5.
        EXPECT_EQ(DataBitsOfIndex(i), 5 + i);
        EXPECT_EQ(IndexOfDataBits(5 + i), i);
    }
    const int parities[] = {kParityNone, kParityOdd, kParityEven, kParityMark, kParitySpace};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ParityOfIndex(i), parities[i]);
        EXPECT_EQ(IndexOfParity(parities[i]), i);
    }
    const int stops[] = {kStopBitsOne, kStopBitsOneAndHalf, kStopBitsTwo};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(StopBitsOfIndex(i), stops[i]);
        EXPECT_EQ(IndexOfStopBits(stops[i]), i);
    }
    const int handshakes[] = {kHandshakeOff, kHandshakeSoftware, kHandshakeHardware};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(HandshakeOfIndex(i), handshakes[i]);
        EXPECT_EQ(IndexOfHandshake(handshakes[i]), i);
    }
}

TEST(SerialSettings, IndicesOutsideTheirListsHaveNoValue) {
    for (int index : {-1, 9, 100}) EXPECT_EQ(BaudRateOfIndex(index), -1) << index;
    for (int index : {-1, 4}) EXPECT_EQ(DataBitsOfIndex(index), -1) << index;
    for (int index : {-1, 5}) EXPECT_EQ(ParityOfIndex(index), -1) << index;
    for (int index : {-1, 3}) EXPECT_EQ(StopBitsOfIndex(index), -1) << index;
    for (int index : {-1, 3}) EXPECT_EQ(HandshakeOfIndex(index), -1) << index;
}

TEST(SerialSettings, ValuesTheListsDoNotHoldReadBackAsTheFallbacks) {
    // The fallbacks match the defaults: baud index 2 is 9600, data bits index 3 is 8, parity 0
    // none, stop bits 0 one, handshake 2 hardware.
    for (int value : {-1, 0, 300, 4800, 230400}) EXPECT_EQ(IndexOfBaudRate(value), 2) << value;
    for (int value : {-1, 4, 9}) EXPECT_EQ(IndexOfDataBits(value), 3) << value;
    for (int value : {-1, 5}) EXPECT_EQ(IndexOfParity(value), 0) << value;
    for (int value : {-1, 3}) EXPECT_EQ(IndexOfStopBits(value), 0) << value;
    for (int value : {-1, 3}) EXPECT_EQ(IndexOfHandshake(value), 2) << value;
}

TEST(SerialSettings, PortNamesAndIndices) {
    EXPECT_EQ(ComPortName(0), "COM1");
    EXPECT_EQ(ComPortName(3), "COM4");
    // ComPortName does not check its range, so -1 gives "COM0".
    EXPECT_EQ(ComPortName(-1), "COM0");
    for (int index = 0; index < 4; ++index) EXPECT_EQ(ComPortIndex(ComPortName(index)), index);
    // Only the exact names COM1 to COM4 map back; case, trailing spaces and other name forms all
    // give -1.
    for (const char* name : {"", "COM0", "COM5", "com1", "COM1 ", "/dev/ttyS0"}) EXPECT_EQ(ComPortIndex(name), -1) << name;
}

TEST(SerialSettings, AClosedPortReadsBackAsTheDefaultsOfTheConfigurationFile) {
    const NullSerialPort port;
    // A NullSerialPort with an empty name reads back as port -1 and the fallback index for every
    // line value.
    const SerialLineIndices read = ReadBackIndices(port, "");
    const Settings defaults;
    EXPECT_EQ(read.port, -1);
    EXPECT_EQ(read.baudRate, 2);
    EXPECT_EQ(read.dataBits, 3);
    EXPECT_EQ(read.parity, 0);
    EXPECT_EQ(read.stopBits, 0);
    EXPECT_EQ(read.handshake, 2);
    Settings stored;
    stored.BAUD_RATE_INDEX = 8;
    stored.COM_PORT_INDEX = 1;
    // Storing these indices overwrites the preset 8 and 1 with the values a default Settings
    // holds.
    read.StoreInto(stored);
    EXPECT_EQ(stored.COM_PORT_INDEX, defaults.COM_PORT_INDEX);
    EXPECT_EQ(stored.BAUD_RATE_INDEX, defaults.BAUD_RATE_INDEX);
    // The port index comes from the name alone: "COM3" gives 2 even though the port is closed.
    EXPECT_EQ(ReadBackIndices(port, "COM3").port, 2);
}

}  // namespace
}  // namespace vyr
