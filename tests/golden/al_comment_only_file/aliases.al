// IF_OK($$) | if

   // nothing else
