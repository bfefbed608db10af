// loop macros
WHEN($$) | case:
  IF_OK($$)|else  
NEVER_READ|if
