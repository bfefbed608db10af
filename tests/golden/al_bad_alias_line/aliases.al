IF_OK($$) | if
  IF_OK2($$)|if // check  
LATER | {
