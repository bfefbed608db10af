SELECT($$) | switch
WHEN($$) | case:
