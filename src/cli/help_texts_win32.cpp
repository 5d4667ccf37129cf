/*
 * Supplies the help's database forms and examples with Windows paths and cmd syntax, marked by N_
 * for RunCommandLine to translate when it prints them.
 */
#include "cli/help_texts.h"
#include "platform/translation.h"

namespace ostconvert {

const char* DatabaseFormsHelp() {
  // Each doubled backslash is a single one in the printed text, so the lines come out shorter than
  // they look here. The closing empty line separates this part from the options.
  return N_(
      "DATABASE is a local file (a relative name is taken from the current folder) or\n"
      "a name with a server part, which goes to the Firebird client as it is:\n"
      "dbserver:C:\\Ostrello\\base.fdb, dbserver/3050:C:\\Ostrello\\base.fdb,\n"
      "inet://dbserver/C:\\Ostrello\\base.fdb, xnet://alias. One letter before the\n"
      "colon is a drive (C:\\base.fdb), never a server.\n"
      "\n");
}

// Printed last in the help, so its final line end also ends the output.
const char* ExamplesHelp() {
  // cmd reads %ERRORLEVEL% when it reads the line: the check's code comes on the next.
  return N_(
      "Examples:\n"
      "  ostconvert-cli.exe C:\\Ostrello\\base.fdb\n"
      "  ostconvert-cli.exe --check C:\\Ostrello\\base.fdb\n"
      "  echo %ERRORLEVEL%\n"
      "  ostconvert-cli.exe C:\\Ostrello\\site1.fdb D:\\Ostrello\\site2.fdb\n"
      "  ostconvert-cli.exe --settings C:\\Ostrello\\site1.conf C:\\Ostrello\\base.fdb\n"
      "  ostconvert-cli.exe dbserver:C:\\Ostrello\\base.fdb\n"
      "  ostconvert-cli.exe dbserver/3051:C:\\Ostrello\\base.fdb\n"
      "  set ISC_USER=SYSDBA\n"
      "  set ISC_PASSWORD=PASSWORD\n"
      "  ostconvert-cli.exe dbserver:C:\\Ostrello\\base.fdb\n");
}

}  // namespace ostconvert
