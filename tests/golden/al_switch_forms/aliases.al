SELECT($$) | switch
SELECT_BLOCK($$) | switch{
WHEN($$) | case:
WHEN_LABEL($$) | case
OTHERWISE | default:
OTHERWISE_LABEL | default
