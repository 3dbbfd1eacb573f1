import { startApp } from '@/core/shell/startApp';

void startApp(document.getElementById('root')!);
