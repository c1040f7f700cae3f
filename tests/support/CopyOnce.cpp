// One copy of the program without its window: connects the two sides to the
// aliases named on the command line (from TRASLADO_ALIASES), runs the copy
// command, and prints the text of the message box on a line of its own. Then,
// as the program does after a run, it keeps both tables open until its input ends.
//
//   copy_once SOURCE_ALIAS SOURCE_TABLE DESTINATION_ALIAS DESTINATION_TABLE
#include <iostream>
#include <string>

#include "dbaccess/drivers/Drivers.h"
#include "support/CopyView.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: copy_once SOURCE_ALIAS SOURCE_TABLE DESTINATION_ALIAS DESTINATION_TABLE\n";
        return 2;
    }
    dbaccess::RegisterDrivers();
    testsupport::TCopyViewStub view;
    std::string message;
    try {
        message = view.Copy(argv[1], argv[2], argv[3], argv[4]);
    } catch (const std::exception& error) {
        message = std::string("(failure) ") + error.what();
    }
    std::cout << message << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
