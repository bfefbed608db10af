WHEN($$) | case:
OTHERWISE | default:
