/*
 * Supplies the help's database forms and examples with POSIX paths and shell syntax, marked by N_
 * for RunCommandLine to translate when it prints them.
 */
#include "cli/help_texts.h"
#include "platform/translation.h"

namespace ostconvert {

const char* DatabaseFormsHelp() {
  // Ends in an empty line because the options' heading is appended directly after it.
  return N_(
      "DATABASE is a local file (a relative name is taken from the current directory)\n"
      "or a name with a server part, which goes to the Firebird client as it is:\n"
      "host:/path/db.fdb, host/3050:/path/db.fdb, inet://host//path/db.fdb, xnet://alias.\n"
      "\n");
}

const char* ExamplesHelp() {
  return N_(
      "Examples:\n"
      "  ostconvert-cli /data/site1.fdb\n"
      "  ostconvert-cli --check /data/site1.fdb; echo $?\n"
      "  ostconvert-cli /data/site*.fdb\n"
      "  ostconvert-cli --settings /srv/site1.conf /data/site1.fdb\n"
      "  ostconvert-cli dbhost:/srv/firebird/site1.fdb\n"
      "  ostconvert-cli dbhost/3051:/srv/firebird/site1.fdb\n"
      "  ISC_USER=SYSDBA ISC_PASSWORD=\"$(cat ~/.fbpass)\" ostconvert-cli dbhost:site1\n");
}

}  // namespace ostconvert
