#pragma once

#include <string>

#include "core/settings.h"
#include "platform/serial_port.h"

namespace vyr {

// The serial line as the configuration file and the COM settings page hold
// it: an index per setting into the lists below, and the port as 0..3
// ("COM1".."COM4"; -1 while none is chosen).
//
//  index  baud    data bits  parity  stop bits  handshaking
//    0    1200        5      none       1       off
//    1    2400        6      odd       1.5      software (XON/XOFF)
//    2    9600        7      even       2       hardware (RTS/CTS)
//    3    14400       8      mark
//    4    19200              space
//    5    38400
//    6    56000
//    7    57600
//    8    115200
struct SerialLineIndices {
    int port = -1;
    int baudRate = 2;
    int dataBits = 3;
    int parity = 0;
    int stopBits = 0;
    int handshake = 2;

    static SerialLineIndices FromSettings(const Settings& settings);
    void StoreInto(Settings& settings) const;
};

// Index to value; -1 for an index outside its list (the port then refuses it).
int BaudRateOfIndex(int index);
int DataBitsOfIndex(int index);
int ParityOfIndex(int index);
int StopBitsOfIndex(int index);
int HandshakeOfIndex(int index);

// Value to index. A value the list does not hold, or -1 (a closed port),
// gives 9600, 8 bits, no parity, 1 stop bit, hardware handshaking.
int IndexOfBaudRate(int baudRate);
int IndexOfDataBits(int dataBits);
int IndexOfParity(int parity);
int IndexOfStopBits(int stopBits);
int IndexOfHandshake(int handshake);

// "COM1".."COM4" for 0..3 ("COM%d" with the index plus 1 for any index).
std::string ComPortName(int index);
// 0..3 for "COM1".."COM4", -1 for any other name, the empty one included.
int ComPortIndex(const std::string& name);

// The port's line settings read back as indices, with the port index taken from `portName`.
SerialLineIndices ReadBackIndices(const SerialPort& port, const std::string& portName);

}  // namespace vyr
