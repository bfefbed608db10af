IF_OK($$) | if
