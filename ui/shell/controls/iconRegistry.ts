// Every icon the UI shows, keyed "<set>:<name>": the core and first-screen tables and the rest, loaded by
// `loadIcon` when a view draws an icon outside the first two. Each drawing is a node list (see `Icon`).
import type { IconNode } from './iconCoreTable';
import { CORE_ICONS } from './iconCoreTable';
import { MAIN_ICONS } from './iconMainTable';
import L_CircleExclamationPoint from 'virtual:lucide-icon/circle-exclamation-point';
import L_OctagonExclamationPoint from 'virtual:lucide-icon/octagon-exclamation-point';
import L_PackageOpen from 'virtual:lucide-icon/package-open';
import L_RotateCw from 'virtual:lucide-icon/rotate-cw';
import L_RotateCcw from 'virtual:lucide-icon/rotate-ccw';
import L_ArrowRight from 'virtual:lucide-icon/arrow-right';
import L_ArrowUp from 'virtual:lucide-icon/arrow-up';
import L_ArrowDown from 'virtual:lucide-icon/arrow-down';
import L_ChevronRight from 'virtual:lucide-icon/chevron-right';
import L_ChevronUp from 'virtual:lucide-icon/chevron-up';
import L_ChevronsLeft from 'virtual:lucide-icon/chevrons-left';
import L_ChevronsRight from 'virtual:lucide-icon/chevrons-right';
import L_ChevronsUpDown from 'virtual:lucide-icon/chevrons-up-down';
import L_Ellipsis from 'virtual:lucide-icon/ellipsis';
import L_Settings2 from 'virtual:lucide-icon/settings-2';
import L_User from 'virtual:lucide-icon/user';
import L_Users from 'virtual:lucide-icon/users';
import L_UserRound from 'virtual:lucide-icon/user-round';
import L_UserPlus from 'virtual:lucide-icon/user-plus';
import L_UserCheck from 'virtual:lucide-icon/user-check';
import L_House from 'virtual:lucide-icon/house';
import L_LayoutGrid from 'virtual:lucide-icon/layout-grid';
import L_LayoutList from 'virtual:lucide-icon/layout-list';
import L_List from 'virtual:lucide-icon/list';
import L_ListOrdered from 'virtual:lucide-icon/list-ordered';
import L_ListChecks from 'virtual:lucide-icon/list-checks';
import L_ListFilter from 'virtual:lucide-icon/list-filter';
import L_StarOff from 'virtual:lucide-icon/star-off';
import L_Bell from 'virtual:lucide-icon/bell';
import L_BellOff from 'virtual:lucide-icon/bell-off';
import L_Trash from 'virtual:lucide-icon/trash';
import L_TrashOff from 'virtual:lucide-icon/trash-off';
import L_Pencil from 'virtual:lucide-icon/pencil';
import L_Copy from 'virtual:lucide-icon/copy';
import L_Clipboard from 'virtual:lucide-icon/clipboard';
import L_ClipboardCheck from 'virtual:lucide-icon/clipboard-check';
import L_Download from 'virtual:lucide-icon/download';
import L_Upload from 'virtual:lucide-icon/upload';
import L_File from 'virtual:lucide-icon/file';
import L_FileText from 'virtual:lucide-icon/file-text';
import L_FileDown from 'virtual:lucide-icon/file-down';
import L_FileSpreadsheet from 'virtual:lucide-icon/file-spreadsheet';
import L_Image from 'virtual:lucide-icon/image';
import L_Folder from 'virtual:lucide-icon/folder';
import L_FolderOpen from 'virtual:lucide-icon/folder-open';
import L_LockOpen from 'virtual:lucide-icon/lock-open';
import L_Mail from 'virtual:lucide-icon/mail';
import L_Phone from 'virtual:lucide-icon/phone';
import L_Globe from 'virtual:lucide-icon/globe';
import L_ExternalLink from 'virtual:lucide-icon/external-link';
import L_Link from 'virtual:lucide-icon/link';
import L_Calendar from 'virtual:lucide-icon/calendar';
import L_CalendarDays from 'virtual:lucide-icon/calendar-days';
import L_Clock from 'virtual:lucide-icon/clock';
import L_Timer from 'virtual:lucide-icon/timer';
import L_AlarmClock from 'virtual:lucide-icon/alarm-clock';
import L_Funnel from 'virtual:lucide-icon/funnel';
import L_ArrowUpDown from 'virtual:lucide-icon/arrow-up-down';
import L_ArrowDownWideNarrow from 'virtual:lucide-icon/arrow-down-wide-narrow';
import L_ArrowUpNarrowWide from 'virtual:lucide-icon/arrow-up-narrow-wide';
import L_TrendingUp from 'virtual:lucide-icon/trending-up';
import L_TrendingDown from 'virtual:lucide-icon/trending-down';
import L_ChartCandlestick from 'virtual:lucide-icon/chart-candlestick';
import L_ChartBar from 'virtual:lucide-icon/chart-bar';
import L_ChartArea from 'virtual:lucide-icon/chart-area';
import L_ChartNoAxesColumn from 'virtual:lucide-icon/chart-no-axes-column';
import L_Wallet from 'virtual:lucide-icon/wallet';
import L_Banknote from 'virtual:lucide-icon/banknote';
import L_CreditCard from 'virtual:lucide-icon/credit-card';
import L_Landmark from 'virtual:lucide-icon/landmark';
import L_Briefcase from 'virtual:lucide-icon/briefcase';
import L_BookOpen from 'virtual:lucide-icon/book-open';
import L_Newspaper from 'virtual:lucide-icon/newspaper';
import L_GraduationCap from 'virtual:lucide-icon/graduation-cap';
import L_Lightbulb from 'virtual:lucide-icon/lightbulb';
import L_Shield from 'virtual:lucide-icon/shield';
import L_ShieldCheck from 'virtual:lucide-icon/shield-check';
import L_KeyRound from 'virtual:lucide-icon/key-round';
import L_Sun from 'virtual:lucide-icon/sun';
import L_Monitor from 'virtual:lucide-icon/monitor';
import L_Maximize from 'virtual:lucide-icon/maximize';
import L_Minimize from 'virtual:lucide-icon/minimize';
import L_Maximize2 from 'virtual:lucide-icon/maximize-2';
import L_Minimize2 from 'virtual:lucide-icon/minimize-2';
import L_Expand from 'virtual:lucide-icon/expand';
import L_Shrink from 'virtual:lucide-icon/shrink';
import L_Scaling from 'virtual:lucide-icon/scaling';
import L_ZoomIn from 'virtual:lucide-icon/zoom-in';
import L_ZoomOut from 'virtual:lucide-icon/zoom-out';
import L_PanelLeft from 'virtual:lucide-icon/panel-left';
import L_PanelLeftClose from 'virtual:lucide-icon/panel-left-close';
import L_PanelLeftOpen from 'virtual:lucide-icon/panel-left-open';
import L_GripVertical from 'virtual:lucide-icon/grip-vertical';
import L_Grip from 'virtual:lucide-icon/grip';
import L_Move from 'virtual:lucide-icon/move';
import L_Pin from 'virtual:lucide-icon/pin';
import L_PinOff from 'virtual:lucide-icon/pin-off';
import L_Bookmark from 'virtual:lucide-icon/bookmark';
import L_Share2 from 'virtual:lucide-icon/share-2';
import L_Send from 'virtual:lucide-icon/send';
import L_MessageCircle from 'virtual:lucide-icon/message-circle';
import L_MessageCircleQuestionMark from 'virtual:lucide-icon/message-circle-question-mark';
import L_CircleQuestionMark from 'virtual:lucide-icon/circle-question-mark';
import L_Headset from 'virtual:lucide-icon/headset';
import L_Receipt from 'virtual:lucide-icon/receipt';
import L_ShoppingCart from 'virtual:lucide-icon/shopping-cart';
import L_ShoppingCartMinus from 'virtual:lucide-icon/shopping-cart-minus';
import L_Tag from 'virtual:lucide-icon/tag';
import L_Percent from 'virtual:lucide-icon/percent';
import L_Hash from 'virtual:lucide-icon/hash';
import L_Activity from 'virtual:lucide-icon/activity';
import L_Zap from 'virtual:lucide-icon/zap';
import L_Flame from 'virtual:lucide-icon/flame';
import L_Target from 'virtual:lucide-icon/target';
import L_Gauge from 'virtual:lucide-icon/gauge';
import L_Play from 'virtual:lucide-icon/play';
import L_Pause from 'virtual:lucide-icon/pause';
import L_SquareStop from 'virtual:lucide-icon/square-stop';
import L_Volume2 from 'virtual:lucide-icon/volume-2';
import L_VolumeX from 'virtual:lucide-icon/volume-x';
import L_AudioLines from 'virtual:lucide-icon/audio-lines';
import L_Save from 'virtual:lucide-icon/save';
import L_Loader from 'virtual:lucide-icon/loader';
import L_LoaderCircle from 'virtual:lucide-icon/loader-circle';
import L_CircleDot from 'virtual:lucide-icon/circle-dot';
import L_Circle from 'virtual:lucide-icon/circle';
import L_SquareCheck from 'virtual:lucide-icon/square-check';
import L_SquareX from 'virtual:lucide-icon/square-x';
import L_ToggleLeft from 'virtual:lucide-icon/toggle-left';
import L_ToggleRight from 'virtual:lucide-icon/toggle-right';
import L_SlidersHorizontal from 'virtual:lucide-icon/sliders-horizontal';
import L_Wrench from 'virtual:lucide-icon/wrench';
import L_Building from 'virtual:lucide-icon/building';
import L_Coins from 'virtual:lucide-icon/coins';
import L_PiggyBank from 'virtual:lucide-icon/piggy-bank';
import L_HandCoins from 'virtual:lucide-icon/hand-coins';
import L_Scale from 'virtual:lucide-icon/scale';
import L_Sheet from 'virtual:lucide-icon/sheet';
import L_Table from 'virtual:lucide-icon/table';
import L_Table2 from 'virtual:lucide-icon/table-2';
import L_Columns2 from 'virtual:lucide-icon/columns-2';
import L_Rows3 from 'virtual:lucide-icon/rows-3';
import L_Layers from 'virtual:lucide-icon/layers';
import L_NotebookPen from 'virtual:lucide-icon/notebook-pen';
import L_BadgeInfo from 'virtual:lucide-icon/badge-info';
import L_BadgePercent from 'virtual:lucide-icon/badge-percent';
import L_Ban from 'virtual:lucide-icon/ban';
import L_CircleSlash from 'virtual:lucide-icon/circle-slash';
import L_Undo2 from 'virtual:lucide-icon/undo-2';
import L_Redo2 from 'virtual:lucide-icon/redo-2';
import L_Power from 'virtual:lucide-icon/power';
import L_Contact from 'virtual:lucide-icon/contact';
import L_ArrowBigUp from 'virtual:lucide-icon/arrow-big-up';
import L_ArrowBigDown from 'virtual:lucide-icon/arrow-big-down';
import L_Triangle from 'virtual:lucide-icon/triangle';
import L_TriangleRight from 'virtual:lucide-icon/triangle-right';
import L_CirclePlus from 'virtual:lucide-icon/circle-plus';
import L_CircleMinus from 'virtual:lucide-icon/circle-minus';
import L_SquarePen from 'virtual:lucide-icon/square-pen';
import L_RadioTower from 'virtual:lucide-icon/radio-tower';
import L_Cpu from 'virtual:lucide-icon/cpu';
import L_PillBottle from 'virtual:lucide-icon/pill-bottle';
import L_Bus from 'virtual:lucide-icon/bus';
import L_Shirt from 'virtual:lucide-icon/shirt';
import L_Box from 'virtual:lucide-icon/box';
import L_BuildingComplex from 'virtual:lucide-icon/building-complex';
import L_BanknoteArrowDown from 'virtual:lucide-icon/banknote-arrow-down';
import L_BanknoteArrowUp from 'virtual:lucide-icon/banknote-arrow-up';
import L_Trash2 from 'virtual:lucide-icon/trash-2';
import L_BadgeCheck from 'virtual:lucide-icon/badge-check';
import L_Eye from 'virtual:lucide-icon/eye';
import L_EyeOff from 'virtual:lucide-icon/eye-off';
import L_SquareSlash from 'virtual:lucide-icon/square-slash';
import L_Aperture from 'virtual:lucide-icon/aperture';
import L_Apple from 'virtual:lucide-icon/apple';
import L_Compass from 'virtual:lucide-icon/compass';
import L_Orbit from 'virtual:lucide-icon/orbit';
import L_SquareTerminal from 'virtual:lucide-icon/square-terminal';

export const ICON_REGISTRY: Readonly<Record<string, IconNode>> = Object.freeze({
  ...CORE_ICONS,
  ...MAIN_ICONS,
  'lucide:circle-exclamation-point': L_CircleExclamationPoint,
  'lucide:octagon-exclamation-point': L_OctagonExclamationPoint,
  'lucide:package-open': L_PackageOpen,
  'lucide:rotate-cw': L_RotateCw,
  'lucide:rotate-ccw': L_RotateCcw,
  'lucide:arrow-right': L_ArrowRight,
  'lucide:arrow-up': L_ArrowUp,
  'lucide:arrow-down': L_ArrowDown,
  'lucide:chevron-right': L_ChevronRight,
  'lucide:chevron-up': L_ChevronUp,
  'lucide:chevrons-left': L_ChevronsLeft,
  'lucide:chevrons-right': L_ChevronsRight,
  'lucide:chevrons-up-down': L_ChevronsUpDown,
  'lucide:ellipsis': L_Ellipsis,
  'lucide:settings-2': L_Settings2,
  'lucide:user': L_User,
  'lucide:users': L_Users,
  'lucide:user-round': L_UserRound,
  'lucide:user-plus': L_UserPlus,
  'lucide:user-check': L_UserCheck,
  'lucide:house': L_House,
  'lucide:layout-grid': L_LayoutGrid,
  'lucide:layout-list': L_LayoutList,
  'lucide:list': L_List,
  'lucide:list-ordered': L_ListOrdered,
  'lucide:list-checks': L_ListChecks,
  'lucide:list-filter': L_ListFilter,
  'lucide:star-off': L_StarOff,
  'lucide:bell': L_Bell,
  'lucide:bell-off': L_BellOff,
  'lucide:trash': L_Trash,
  'lucide:trash-off': L_TrashOff,
  'lucide:pencil': L_Pencil,
  'lucide:copy': L_Copy,
  'lucide:clipboard': L_Clipboard,
  'lucide:clipboard-check': L_ClipboardCheck,
  'lucide:download': L_Download,
  'lucide:upload': L_Upload,
  'lucide:file': L_File,
  'lucide:file-text': L_FileText,
  'lucide:file-down': L_FileDown,
  'lucide:file-spreadsheet': L_FileSpreadsheet,
  'lucide:image': L_Image,
  'lucide:folder': L_Folder,
  'lucide:folder-open': L_FolderOpen,
  'lucide:lock-open': L_LockOpen,
  'lucide:mail': L_Mail,
  'lucide:phone': L_Phone,
  'lucide:globe': L_Globe,
  'lucide:external-link': L_ExternalLink,
  'lucide:link': L_Link,
  'lucide:calendar': L_Calendar,
  'lucide:calendar-days': L_CalendarDays,
  'lucide:clock': L_Clock,
  'lucide:timer': L_Timer,
  'lucide:alarm-clock': L_AlarmClock,
  'lucide:funnel': L_Funnel,
  'lucide:arrow-up-down': L_ArrowUpDown,
  'lucide:arrow-down-wide-narrow': L_ArrowDownWideNarrow,
  'lucide:arrow-up-narrow-wide': L_ArrowUpNarrowWide,
  'lucide:trending-up': L_TrendingUp,
  'lucide:trending-down': L_TrendingDown,
  'lucide:chart-candlestick': L_ChartCandlestick,
  'lucide:chart-bar': L_ChartBar,
  'lucide:chart-area': L_ChartArea,
  'lucide:chart-no-axes-column': L_ChartNoAxesColumn,
  'lucide:wallet': L_Wallet,
  'lucide:banknote': L_Banknote,
  'lucide:credit-card': L_CreditCard,
  'lucide:landmark': L_Landmark,
  'lucide:briefcase': L_Briefcase,
  'lucide:book-open': L_BookOpen,
  'lucide:newspaper': L_Newspaper,
  'lucide:graduation-cap': L_GraduationCap,
  'lucide:lightbulb': L_Lightbulb,
  'lucide:shield': L_Shield,
  'lucide:shield-check': L_ShieldCheck,
  'lucide:key-round': L_KeyRound,
  'lucide:sun': L_Sun,
  'lucide:monitor': L_Monitor,
  'lucide:maximize': L_Maximize,
  'lucide:minimize': L_Minimize,
  'lucide:maximize-2': L_Maximize2,
  'lucide:minimize-2': L_Minimize2,
  'lucide:expand': L_Expand,
  'lucide:shrink': L_Shrink,
  'lucide:scaling': L_Scaling,
  'lucide:zoom-in': L_ZoomIn,
  'lucide:zoom-out': L_ZoomOut,
  'lucide:panel-left': L_PanelLeft,
  'lucide:panel-left-close': L_PanelLeftClose,
  'lucide:panel-left-open': L_PanelLeftOpen,
  'lucide:grip-vertical': L_GripVertical,
  'lucide:grip': L_Grip,
  'lucide:move': L_Move,
  'lucide:pin': L_Pin,
  'lucide:pin-off': L_PinOff,
  'lucide:bookmark': L_Bookmark,
  'lucide:share-2': L_Share2,
  'lucide:send': L_Send,
  'lucide:message-circle': L_MessageCircle,
  'lucide:message-circle-question-mark': L_MessageCircleQuestionMark,
  'lucide:circle-question-mark': L_CircleQuestionMark,
  'lucide:headset': L_Headset,
  'lucide:receipt': L_Receipt,
  'lucide:shopping-cart': L_ShoppingCart,
  'lucide:shopping-cart-minus': L_ShoppingCartMinus,
  'lucide:tag': L_Tag,
  'lucide:percent': L_Percent,
  'lucide:hash': L_Hash,
  'lucide:activity': L_Activity,
  'lucide:zap': L_Zap,
  'lucide:flame': L_Flame,
  'lucide:target': L_Target,
  'lucide:gauge': L_Gauge,
  'lucide:play': L_Play,
  'lucide:pause': L_Pause,
  'lucide:square-stop': L_SquareStop,
  'lucide:volume-2': L_Volume2,
  'lucide:volume-x': L_VolumeX,
  'lucide:audio-lines': L_AudioLines,
  'lucide:save': L_Save,
  'lucide:loader': L_Loader,
  'lucide:loader-circle': L_LoaderCircle,
  'lucide:circle-dot': L_CircleDot,
  'lucide:circle': L_Circle,
  'lucide:square-check': L_SquareCheck,
  'lucide:square-x': L_SquareX,
  'lucide:toggle-left': L_ToggleLeft,
  'lucide:toggle-right': L_ToggleRight,
  'lucide:sliders-horizontal': L_SlidersHorizontal,
  'lucide:wrench': L_Wrench,
  'lucide:building': L_Building,
  'lucide:coins': L_Coins,
  'lucide:piggy-bank': L_PiggyBank,
  'lucide:hand-coins': L_HandCoins,
  'lucide:scale': L_Scale,
  'lucide:sheet': L_Sheet,
  'lucide:table': L_Table,
  'lucide:table-2': L_Table2,
  'lucide:columns-2': L_Columns2,
  'lucide:rows-3': L_Rows3,
  'lucide:layers': L_Layers,
  'lucide:notebook-pen': L_NotebookPen,
  'lucide:badge-info': L_BadgeInfo,
  'lucide:badge-percent': L_BadgePercent,
  'lucide:ban': L_Ban,
  'lucide:circle-slash': L_CircleSlash,
  'lucide:undo-2': L_Undo2,
  'lucide:redo-2': L_Redo2,
  'lucide:power': L_Power,
  'lucide:contact': L_Contact,
  'lucide:arrow-big-up': L_ArrowBigUp,
  'lucide:arrow-big-down': L_ArrowBigDown,
  'lucide:triangle': L_Triangle,
  'lucide:triangle-right': L_TriangleRight,
  'lucide:circle-plus': L_CirclePlus,
  'lucide:circle-minus': L_CircleMinus,
  'lucide:square-pen': L_SquarePen,
  'lucide:radio-tower': L_RadioTower,
  'lucide:cpu': L_Cpu,
  'lucide:pill-bottle': L_PillBottle,
  'lucide:bus': L_Bus,
  'lucide:shirt': L_Shirt,
  'lucide:box': L_Box,
  'lucide:building-complex': L_BuildingComplex,
  'lucide:banknote-arrow-down': L_BanknoteArrowDown,
  'lucide:banknote-arrow-up': L_BanknoteArrowUp,
  'lucide:trash-2': L_Trash2,
  'lucide:badge-check': L_BadgeCheck,
  'lucide:eye': L_Eye,
  'lucide:eye-off': L_EyeOff,
  'lucide:square-slash': L_SquareSlash,
  'lucide:aperture': L_Aperture,
  'lucide:apple': L_Apple,
  'lucide:compass': L_Compass,
  'lucide:orbit': L_Orbit,
  'lucide:square-terminal': L_SquareTerminal,
});

export type IconKey = keyof typeof ICON_REGISTRY;

export function hasIcon(key: string | null | undefined): boolean {
  return !!key && Object.prototype.hasOwnProperty.call(ICON_REGISTRY, key);
}
